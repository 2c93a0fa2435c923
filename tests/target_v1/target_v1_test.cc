#include "target_v1/target_v1.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "v1/store/registry/keys.h"

namespace target_v1 {
namespace {

using test_support::put_row;
using test_support::sqlite_definition;
using tw::testing::TempDir;

constexpr claim::Identity kTargetId = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                       0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr const char* kExisting =
    "the v1 target is an existing store that this tool did not create; the migration writes only into a new empty "
    "v1 store and never opens another one for writing";

std::shared_ptr<TargetV1> open_new(const std::filesystem::path& path) {
  auto target = TargetV1::open(sqlite_definition(path), claim::TargetClaim{false, kTargetId});
  EXPECT_TRUE(target) << target.error().to_string();
  return target ? *target : nullptr;
}

std::optional<v1::store::Bytes> raw_value(const TargetV1& target, v1::store::Bytes key) {
  auto read = claim::read_key(target.store(), key);
  EXPECT_TRUE(read);
  return read ? *read : std::nullopt;
}

TEST(TargetV1Open, RefusesWhatItDidNotCreate) {
  {
    TempDir dir;
    const auto path = dir / "target.db";
    test_support::exec_sql(path, "CREATE TABLE accounts (id INTEGER)");
    auto target = TargetV1::open(sqlite_definition(path), std::nullopt);
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error(), model::Error(model::ErrorClass::Fatal,
                                           std::string(kExisting) + " (it holds the table accounts)"));
  }
  {
    TempDir dir;
    const auto path = dir / "target.db";
    test_support::store_with_tables(path);
    put_row(path, 'p', "0000000100320000000A");
    auto target = TargetV1::open(sqlite_definition(path), std::nullopt);
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error(), model::Error(model::ErrorClass::Fatal, kExisting));
  }
}

TEST(TargetV1Open, ChecksTheClaimOfAPreparedStore) {
  TempDir dir;
  const auto path = dir / "target.db";
  test_support::store_with_tables(path);
  put_row(path, 'u', "00", "00000007");
  put_row(path, 'u', "00FF", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  auto target = TargetV1::open(sqlite_definition(path), claim::TargetClaim{true, kTargetId});
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error(), claim::other_state_directory_error());
  // Without a claim (verify) the prepared store opens.
  EXPECT_TRUE(TargetV1::open(sqlite_definition(path), std::nullopt));
}

TEST(TargetV1, PrepareWritesTheSchemaVersionAndTheIdentity) {
  TempDir dir;
  auto target = open_new(dir / "target.db");
  ASSERT_TRUE(target);
  auto before = target->inspect();
  ASSERT_TRUE(before);
  EXPECT_EQ(*before, model::TargetState::empty());
  auto own_before = target->holds_own_claim();
  ASSERT_TRUE(own_before);
  EXPECT_FALSE(*own_before);

  ASSERT_TRUE(target->prepare());
  EXPECT_EQ(raw_value(*target, {0x00}), (v1::store::Bytes{0x00, 0x00, 0x00, 0x07}));
  EXPECT_EQ(raw_value(*target, {0x00, 0xFF}), v1::store::Bytes(kTargetId.begin(), kTargetId.end()));
  auto after = target->inspect();
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, model::TargetState::initialized(7));
  auto own = target->holds_own_claim();
  ASSERT_TRUE(own);
  EXPECT_TRUE(*own);
  // Repeating it changes nothing.
  ASSERT_TRUE(target->prepare());
  EXPECT_EQ(raw_value(*target, {0x00}), (v1::store::Bytes{0x00, 0x00, 0x00, 0x07}));
}

TEST(TargetV1, ClaimGenerationSwap) {
  TempDir dir;
  auto target = open_new(dir / "target.db");
  ASSERT_TRUE(target);
  const model::ClaimGeneration first = {1};
  const model::ClaimGeneration second = {2};
  auto none = target->claim_generation();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto swapped = target->swap_claim_generation(std::nullopt, first);
  ASSERT_TRUE(swapped);
  EXPECT_TRUE(*swapped);
  auto stale = target->swap_claim_generation(std::nullopt, second);
  ASSERT_TRUE(stale);
  EXPECT_FALSE(*stale);
  auto moved = target->swap_claim_generation(first, second);
  ASSERT_TRUE(moved);
  EXPECT_TRUE(*moved);
  auto now = target->claim_generation();
  ASSERT_TRUE(now);
  EXPECT_EQ(*now, second);
}

TEST(TargetV1, PresentIdsAreTheStoredDocumentsAskedFor) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto target = open_new(path);
  ASSERT_TRUE(target);
  // Account 1, collection 11 (contact cards), field 50: documents 3, 5 and 9;
  // document 7 only has another field; account 2 and collection 10 also hold 7.
  for (const char* key : {"010B3200000003", "010B3200000005", "010B3200000009", "010B3300000007",
                          "020B3200000007", "010A3200000007"}) {
    put_row(path, 'p', std::string("000000") + key);
  }
  auto present = target->present_ids(1, model::Collection::ContactCard, {3, 7, 9});
  ASSERT_TRUE(present) << present.error().to_string();
  EXPECT_EQ(*present, (std::vector<uint32_t>{3, 9}));
  auto none = target->present_ids(1, model::Collection::ContactCard, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(TargetV1, StageOperationsNeedTheStage) {
  TempDir dir;
  auto target = open_new(dir / "target.db");
  ASSERT_TRUE(target);
  auto wiped = target->wipe_account(4);
  ASSERT_FALSE(wiped);
  EXPECT_EQ(wiped.error(), model::Error(model::ErrorClass::Fatal, "the v1 server stage has not been started"));
  auto finalized = target->finalize({});
  ASSERT_FALSE(finalized);
  EXPECT_EQ(finalized.error(), wiped.error());
  EXPECT_FALSE(target->transaction_byte_limit());
}

TEST(TargetV1, StartedStageLetsTheWipeRunAndStartsOnce) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto target = open_new(path);
  ASSERT_TRUE(target);
  put_row(path, 'p', "00000005" "0B32" "00000001");
  put_row(path, 'p', "00000006" "0B32" "00000001");
  auto started = target->start_server_stage();
  ASSERT_TRUE(started) << started.error().to_string();
  ASSERT_TRUE(target->start_server_stage()) << "a second start keeps the stage";

  ASSERT_TRUE(target->wipe_account(5));
  auto wiped = target->store().exists(v1::store::ValueKey{5, 11, 1, v1::store::Property{50}});
  ASSERT_TRUE(wiped);
  EXPECT_FALSE(*wiped);
  auto other = target->store().exists(v1::store::ValueKey{6, 11, 1, v1::store::Property{50}});
  ASSERT_TRUE(other);
  EXPECT_TRUE(*other);
  // With the stage, finalize runs: no tenants, the data store's own blobs.
  auto finalized = target->finalize({});
  ASSERT_TRUE(finalized) << finalized.error().to_string();
  EXPECT_TRUE(finalized->empty());
}

TEST(TargetV1, SettingsThatDoNotLoadFailTheStageStart) {
  TempDir dir;
  auto target = open_new(dir / "target.db");
  ASSERT_TRUE(target);
  constexpr uint16_t kSymmetricKey = 123;
  v1::store::WriteBatch batch;
  batch.set(v1::store::registry::object_class(kSymmetricKey, 9), v1::store::Bytes{0xFF});
  ASSERT_TRUE(target->store().commit(batch));

  auto started = target->start_server_stage();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().error_class(), model::ErrorClass::Fatal);
  EXPECT_EQ(started.error().message().rfind("the migrated v1 settings do not load: ", 0), 0u)
      << started.error().message();
  auto wiped = target->wipe_account(5);
  ASSERT_FALSE(wiped);
  EXPECT_EQ(wiped.error().message(), "the v1 server stage has not been started");
}

}  // namespace
}  // namespace target_v1
