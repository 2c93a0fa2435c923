#include "v1/services/task_manager/maintenance.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/email/archived_values.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/archive.h"
#include "v1/store/operation.h"

namespace v1::services::task_manager::maintenance {
namespace {

using target_v1::test_support::put_row;

std::string recount_hex(v1::store::ByteView bytes) {
  std::string out;
  for (uint8_t b : bytes) out += fmt::format("{:02X}", b);
  return out;
}

int64_t recount_counter(const v1::store::Store& store, v1::store::ValueClass cls) {
  auto read = store.get_counter(v1::store::ValueKey{5, 0, 0, std::move(cls)});
  EXPECT_TRUE(read) << read.error().to_string();
  return read ? *read : -1;
}

// An account with two messages (300 and 200 bytes), a Sieve script of 1000
// bytes and one submission, a stale used quota, and a mailbox (collection 1)
// that is not counted.
void fill_recount_account(const std::filesystem::path& path, const v1::store::Store& store) {
  // count 0, thread 0, size (leb32), received 0, sent offset 0, word 0, change id 1
  put_row(path, 'p', "00000005" "00" "32" "00000001", "00" "00" "AC02" "00" "00" "00000000" "0000000000000001");
  put_row(path, 'p', "00000005" "00" "32" "FFFFFFFF", "00" "00" "C801" "00" "00" "00000000" "0000000000000001");
  v1::email::SieveScriptValue script;
  script.name = "filters";
  script.size = 1000;
  auto archived = v1::email::archive_value(script);
  ASSERT_TRUE(archived);
  auto sealed_script = v1::store::Archive::seal(std::move(*archived), SIZE_MAX);
  ASSERT_TRUE(sealed_script);
  put_row(path, 'p', "00000005" "05" "32" "00000002", recount_hex(*sealed_script));
  auto sealed_other = v1::store::Archive::seal(v1::store::Bytes(12, 7), SIZE_MAX);
  ASSERT_TRUE(sealed_other);
  put_row(path, 'p', "00000005" "04" "32" "00000003", recount_hex(*sealed_other));
  put_row(path, 'p', "00000005" "01" "32" "00000004", recount_hex(*sealed_other));
  v1::store::WriteBatch batch;
  batch.with_account_id(5);
  v1::common::storage::add(batch, v1::store::QuotaUsed{}, 99999);
  ASSERT_TRUE(store.commit(batch));
}

TEST(QuotaRecount, SetsTheCountersAndRepeatsToTheSameValues) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = target_v1::test_support::store_with_tables(path);
  fill_recount_account(path, store);
  auto totals = tally(store, 5);
  ASSERT_TRUE(totals) << totals.error().to_string();
  EXPECT_EQ(*totals, (QuotaTotals{1500, 2, 0, 0, 1}));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(scan(store, 5));
    EXPECT_EQ(recount_counter(store, v1::store::QuotaUsed{}), 1500);
    EXPECT_EQ(recount_counter(store, v1::store::UsageByKind{0}), 2);
    EXPECT_EQ(recount_counter(store, v1::store::UsageByKind{2}), 1);
    EXPECT_EQ(recount_counter(store, v1::store::UsageByKind{8}), 0);
  }
}

TEST(QuotaRecount, EmptyAccountEndsAtZero) {
  tw::testing::TempDir dir;
  const auto store = target_v1::test_support::store_with_tables(dir / "target.db");
  ASSERT_TRUE(scan(store, 5));
  EXPECT_EQ(recount_counter(store, v1::store::QuotaUsed{}), 0);
}

// The stored value of a groupware object as its writer hands it to a batch.
template <class Value>
v1::store::Bytes recount_groupware_value(Value value) {
  v1::store::WriteBatch batch;
  EXPECT_TRUE(Value::store_archive(std::move(value), batch).has_value());
  return std::get<v1::store::OpSetPatched>(std::get<v1::store::OpValue>(batch.ops().back()).op).bytes;
}

TEST(QuotaRecount, GroupwareObjectsCountTheirSizes) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = target_v1::test_support::store_with_tables(path);
  fill_recount_account(path, store);
  v1::groupware::Calendar calendar;
  calendar.name = "abcd";
  v1::groupware::FileNode folder;
  folder.name = "Docs";
  put_row(path, 'p', "00000005" "08" "32" "00000007", recount_hex(recount_groupware_value(calendar)));
  put_row(path, 'p', "00000005" "0C" "32" "00000008", recount_hex(recount_groupware_value(folder)));
  auto totals = tally(store, 5);
  ASSERT_TRUE(totals) << totals.error().to_string();
  // A calendar named "abcd" counts 108 bytes, a folder named "Docs" 188.
  EXPECT_EQ(*totals, (QuotaTotals{1500 + 108 + 188, 2, 0, 0, 1}));
  ASSERT_TRUE(scan(store, 5));
  EXPECT_EQ(recount_counter(store, v1::store::QuotaUsed{}), 1796);
}

TEST(QuotaRecount, UnreadableGroupwareRecordFailsAndNothingChanges) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = target_v1::test_support::store_with_tables(path);
  fill_recount_account(path, store);
  auto sealed = v1::store::Archive::seal(v1::store::Bytes(12, 7), SIZE_MAX);
  ASSERT_TRUE(sealed);
  put_row(path, 'p', "00000005" "0B" "32" "00000001", recount_hex(*sealed));
  auto recounted = scan(store, 5);
  ASSERT_FALSE(recounted);
  EXPECT_NE(recounted.error().to_string().find("store.data-corruption"), std::string::npos)
      << recounted.error().to_string();
  EXPECT_EQ(recount_counter(store, v1::store::QuotaUsed{}), 99999);
}

TEST(QuotaRecount, UndecodableMessageFailsBeforeAnyCollection) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = target_v1::test_support::store_with_tables(path);
  put_row(path, 'p', "00000005" "00" "32" "00000001", "01");
  auto recounted = scan(store, 5);
  ASSERT_FALSE(recounted);
  EXPECT_NE(recounted.error().to_string().find("data-corruption"), std::string::npos) << recounted.error().to_string();
}

}  // namespace
}  // namespace v1::services::task_manager::maintenance
