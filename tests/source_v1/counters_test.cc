// Change, document id and UID counters of one account of a v1 store.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "adapter_v1/store_error.h"
#include "source_v1/principal.h"
#include "source_v1/source_v1.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

class Counters : public test_support::V1Store {
 protected:
  static v1::store::Bytes counter_key(uint8_t prefix, uint32_t account, uint8_t last) {
    v1::store::Bytes key{prefix};
    platform::codec::put_fixed_be<uint32_t>(key, account);
    key.push_back(last);
    return key;
  }
  static v1::store::Bytes uid_key(uint32_t account, uint32_t mailbox) {
    v1::store::Bytes key{0x04};
    platform::codec::put_fixed_be<uint32_t>(key, account);
    platform::codec::put_fixed_be<uint32_t>(key, mailbox);
    return key;
  }
  // Sets a counter to `value` (also 0 or negative) through two adds.
  void set_counter(v1::store::Bytes key, int64_t value) {
    add_counter(key, 1);
    add_counter(std::move(key), value - 1);
  }
  void put_mailboxes(uint32_t account, uint32_t first, uint32_t count) {
    v1::store::WriteBatch b;
    b.with_account_id(account).with_collection(1);
    for (uint32_t id = first; id < first + count; ++id) {
      b.with_document(id).set(v1::store::Property{50}, v1::store::Bytes{0x01});
    }
    commit(b);
  }
};

TEST_F(Counters, AccountWithoutCounterKeys) {
  put_mailboxes(3, 4, 2);
  SourceV1 source(store_);
  auto changes = source.change_counters(3, 99);
  ASSERT_TRUE(changes) << changes.error().to_string();
  EXPECT_EQ(*changes, model::ChangeCounters{});
  auto counters = source.account_counters(3);
  ASSERT_TRUE(counters) << counters.error().to_string();
  model::AccountCounters want;
  want.id_counters = {{4, 0}, {5, 0}};
  EXPECT_EQ(*counters, want);
}

TEST_F(Counters, ChangeCountersSpreadOverCollectionsAndLogKinds) {
  set_counter(counter_key(0x01, 3, 0), 7);
  set_counter(counter_key(0x01, 3, 2), 9);
  set_counter(counter_key(0x01, 3, 1), 500);   // Thread: never read
  set_counter(counter_key(0x01, 3, 5), -4);    // negative: 0
  set_counter(counter_key(0x01, 4, 9), 1000);  // another account
  SourceV1 source(store_);
  auto got = source.change_counters(3, 0);
  ASSERT_TRUE(got) << got.error().to_string();
  const model::ChangeCounters want{7, 7, 9, 0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 0, 7, 7, 9, 0, 0, 0, 0, 0, 0, 7, 9, 0, 0};
  EXPECT_EQ(*got, want);

  // ShareNotification only raises the highest counter.
  set_counter(counter_key(0x01, 3, 9), 12);
  auto raised = source.change_counters(3, 0);
  ASSERT_TRUE(raised);
  EXPECT_EQ((*raised)[2], 12u);
  EXPECT_EQ((*raised)[14], 7u);
  auto counters = source.account_counters(3);
  ASSERT_TRUE(counters);
  EXPECT_EQ(counters->change_counter, 12u);
}

TEST_F(Counters, DocumentIdAndUidCounters) {
  struct DocumentCase {
    uint8_t collection;
    int64_t value;
    std::optional<uint32_t> want;
  };
  const std::vector<DocumentCase> documents{
      {0, 17, 17},      {1, 0, std::nullopt},           {2, -3, std::nullopt},
      {3, UINT32_MAX, UINT32_MAX}, {4, int64_t{UINT32_MAX} + 1, std::nullopt}, {13, 1, 1},
  };
  for (const auto& c : documents) set_counter(counter_key(0x00, 6, c.collection), c.value);
  set_counter(counter_key(0x00, 6, 14), 5);  // no such collection
  put_mailboxes(6, 10, 3);
  set_counter(uid_key(6, 10), 42);
  set_counter(uid_key(6, 11), int64_t{UINT32_MAX} + 1);
  set_counter(uid_key(6, 9), 8);  // not a mailbox
  set_counter(uid_key(7, 12), 8);  // another account

  SourceV1 source(store_);
  auto got = source.account_counters(6);
  ASSERT_TRUE(got) << got.error().to_string();
  for (const auto& c : documents) EXPECT_EQ(got->collection_counters[c.collection], c.want) << int(c.collection);
  const std::vector<std::pair<uint32_t, uint32_t>> uids{{10, 42}, {11, 0}, {12, 0}};
  EXPECT_EQ(got->id_counters, uids);
}

TEST_F(Counters, MailboxesListedAcrossPages) {
  put_mailboxes(2, 1, 2500);
  set_counter(uid_key(2, 2500), 3);
  SourceV1 source(store_);
  auto got = source.account_counters(2);
  ASSERT_TRUE(got) << got.error().to_string();
  ASSERT_EQ(got->id_counters.size(), 2500u);
  EXPECT_EQ(got->id_counters.front(), (std::pair<uint32_t, uint32_t>{1, 0}));
  EXPECT_EQ(got->id_counters.back(), (std::pair<uint32_t, uint32_t>{2500, 3}));
}

// Values of another length than 8 bytes cannot come out of the SQLite
// counter table, so the fold is fed directly.
TEST(AccountCounterFold, ShortValuesOfReadCountersAreCorruption) {
  const v1::store::Bytes four{1, 0, 0, 0};
  struct Case {
    uint8_t prefix;
    uint8_t last;
    bool fails;
  };
  for (const Case& c : {Case{0x01, 3, true}, Case{0x01, 1, false}, Case{0x01, 10, false}, Case{0x00, 2, true},
                        Case{0x00, 14, false}}) {
    principal::AccountCounterValues out;
    const v1::store::Bytes key{c.prefix, 0, 0, 0, 6, c.last};
    auto folded = principal::fold_account_counter(6, key, four, out);
    EXPECT_EQ(!folded, c.fails) << int(c.prefix) << "/" << int(c.last);
    if (!folded) {
      EXPECT_EQ(adapter_v1::from_v1_trc(std::move(folded.error())).error_class(), model::ErrorClass::Account);
    }
  }
}

}  // namespace
}  // namespace source_v1
