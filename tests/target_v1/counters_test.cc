#include "target_v1/counters.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"

namespace target_v1::counters {
namespace {

using tw::testing::TempDir;
using v1::store::ValueKey;

constexpr uint32_t kCounterAccount = 5;

int64_t counter_of(const v1::store::Store& store, const ValueKey& key) {
  auto read = store.get_counter(key);
  EXPECT_TRUE(read) << read.error().to_string();
  return read ? *read : -1;
}

// Sets counters through the store's own batch, as a server would.
void seed_counters(const v1::store::Store& store, const std::vector<std::pair<ValueKey, int64_t>>& values) {
  v1::store::WriteBatch batch;
  for (const auto& [key, value] : values) {
    batch.with_account_id(key.account_id);
    batch.with_collection(key.collection);
    batch.with_document(key.document_id);
    batch.push_value(key.value_class, v1::store::OpAdd{value}, 8);
  }
  auto committed = store.commit(batch);
  ASSERT_TRUE(committed) << committed.error().to_string();
}

ValueKey change_key(uint8_t kind) { return {kCounterAccount, 0, 0, v1::store::AccountCounter{kind}}; }
ValueKey document_id_key(uint8_t collection) { return {kCounterAccount, collection, 0, v1::store::CollectionCounter{}}; }
ValueKey uid_key(uint32_t mailbox) { return {kCounterAccount, 1, mailbox, v1::store::DocumentCounter{}}; }

TEST(RaiseCounters, RaisesLowerCountersOnly) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  seed_counters(store, {{change_key(1), 3}, {change_key(2), 50}, {document_id_key(0), 9}, {uid_key(7), 100}});

  model::AccountCounters wanted;
  wanted.change_counter = 40;
  wanted.collection_counters[0] = 12;
  wanted.collection_counters[13] = 4;
  wanted.id_counters = {{7, 90}, {8, 21}};
  ASSERT_TRUE(raise_counters(store, kCounterAccount, wanted));

  struct Expect {
    const char* name;
    ValueKey key;
    int64_t value;
  };
  const std::vector<Expect> expected = {
      {"change kind 0 raised", change_key(0), 40},     {"change kind 1 never touched", change_key(1), 3},
      {"change kind 2 higher, kept", change_key(2), 50}, {"change kind 9 raised", change_key(9), 40},
      {"change kind 10 untouched", change_key(10), 0}, {"document ids of email raised", document_id_key(0), 12},
      {"document ids of notifications", document_id_key(13), 4}, {"absent entry untouched", document_id_key(4), 0},
      {"UID counter higher, kept", uid_key(7), 100},   {"UID counter raised", uid_key(8), 21},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(counter_of(store, e.key), e.value);
  }
}

TEST(RaiseCounters, WritesNothingWhenNothingIsLower) {
  TempDir dir;
  const auto path = dir / "target.db";
  {
    const auto store = test_support::store_with_tables(path);
    model::AccountCounters zero;
    ASSERT_TRUE(raise_counters(store, kCounterAccount, zero));
  }
  // A read-only handle cannot commit: nothing was there to write.
  auto read_only = v1::store::build_data_store(test_support::sqlite_definition(path));
  ASSERT_TRUE(read_only) << read_only.error();
  model::AccountCounters same;
  same.collection_counters[2] = 0;
  EXPECT_TRUE(raise_counters(*read_only, kCounterAccount, same));
  same.collection_counters[2] = 1;
  EXPECT_FALSE(raise_counters(*read_only, kCounterAccount, same));
}

TEST(RaiseCounters, ChangeCounterIsCappedAtTheSignedMaximum) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  model::AccountCounters huge;
  huge.change_counter = uint64_t{1} << 63;
  ASSERT_TRUE(raise_counters(store, kCounterAccount, huge));
  EXPECT_EQ(counter_of(store, change_key(0)), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(counter_of(store, change_key(1)), 0);
}

TEST(RaiseCounter, EqualValueWritesNothingAndAnswersTheValueRead) {
  TempDir dir;
  const auto store = test_support::store_with_tables(dir / "target.db");
  seed_counters(store, {{document_id_key(3), 10}});
  v1::store::WriteBatch batch;
  auto read = raise_counter(store, batch, document_id_key(3), 10);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, 10);
  EXPECT_TRUE(batch.ops().empty());
  auto raised = raise_counter(store, batch, document_id_key(3), 12);
  ASSERT_TRUE(raised);
  EXPECT_EQ(*raised, 10);
  EXPECT_EQ(batch.op_count(), 1u);
}

}  // namespace
}  // namespace target_v1::counters
