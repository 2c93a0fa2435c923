#include "v1/store/commit_counters.h"

#include <gtest/gtest.h>

#include "error_helpers.h"
#include "v1/store/value_key.h"

namespace v1::store {
namespace {

TEST(CommitCounters, QuotaErrorCarriesTheValueBeforeTheUpdate) {
  Error e = quota_error(QuotaUpdate{3, 10, CounterKey::account(5, 0)}, 9);
  EXPECT_EQ(testing::context_keys(e), (std::vector<std::string>{"limit", "size", "accountId", "objectType", "used"}));
  EXPECT_EQ(testing::uint_of(e, trc::Key::Size), 3u);
  EXPECT_EQ(testing::uint_of(e, trc::Key::Used), 9u);
  EXPECT_EQ(testing::text_of(e, trc::Key::ObjectType), "maxEmails");

  Error tenant = quota_error(QuotaUpdate{1, 0, CounterKey::tenant(7)}, -4);
  EXPECT_EQ(testing::context_keys(tenant), (std::vector<std::string>{"limit", "size", "used"}));
  EXPECT_EQ(testing::uint_of(tenant, trc::Key::Used), 0u);  // a negative value shows as 0

  Error quota_used = quota_error(QuotaUpdate{1, 0, CounterKey::account(5)}, 0);
  EXPECT_EQ(testing::context_keys(quota_used), (std::vector<std::string>{"limit", "size", "accountId", "used"}));
}

TEST(CommitCounters, IdRequestKeysByKind) {
  Bytes collection, document, change;
  id_request_counter_key(IdRequest{0, 4, 2, 99, 0, 1}, collection);
  id_request_counter_key(IdRequest{1, 4, 2, 99, 0, 1}, document);
  change_id_counter_key(ChangeIdRequest{4, 2}, change);
  EXPECT_EQ(collection, (ValueKey{4, 2, 0, CollectionCounter{}}.serialize()));
  EXPECT_EQ(document, (ValueKey{4, 0, 99, DocumentCounter{}}.serialize()));
  EXPECT_EQ(change, (ValueKey{4, 0, 0, AccountCounter{2}}.serialize()));
}

}  // namespace
}  // namespace v1::store
