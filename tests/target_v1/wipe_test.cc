#include "target_v1/wipe.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/temp_dir.h"
#include "target_v1/counting_backend.h"
#include "target_v1/sqlite_target.h"
#include "v1/common/storage/counter_ops.h"

namespace target_v1::wipe {
namespace {

using test_support::counting_store;
using test_support::put_row;
using tw::testing::TempDir;

int64_t wipe_counter(const v1::store::Store& store, const v1::store::ValueKey& key) {
  auto read = store.get_counter(key);
  EXPECT_TRUE(read) << read.error().to_string();
  return read ? *read : -1;
}

void add_counter(const v1::store::Store& store, uint32_t account, v1::store::ValueClass cls, int64_t delta) {
  v1::store::WriteBatch batch;
  batch.with_account_id(account);
  v1::common::storage::add(batch, std::move(cls), delta);
  ASSERT_TRUE(store.commit(batch));
}

TEST(WipeQuota, ReleasedOnceFromTheTenant) {
  TempDir dir;
  auto [store, counting] = counting_store(dir / "target.db");
  add_counter(store, 3, v1::store::QuotaUsed{}, 500);
  add_counter(store, 3, v1::store::TenantQuotaUsed{40}, 1200);
  const v1::store::ValueKey quota{3, 0, 0, v1::store::QuotaUsed{}};
  const v1::store::ValueKey tenant{0, 0, 0, v1::store::TenantQuotaUsed{40}};
  const int before = counting->writes;
  ASSERT_TRUE(release_quota(store, 3, 40));
  EXPECT_EQ(wipe_counter(store, quota), 0);
  EXPECT_EQ(wipe_counter(store, tenant), 700);
  EXPECT_EQ(counting->writes, before + 1);
  ASSERT_TRUE(release_quota(store, 3, 40));
  EXPECT_EQ(wipe_counter(store, tenant), 700);
  EXPECT_EQ(counting->writes, before + 1);
}

TEST(WipeGrants, OnlyGrantsOnTheAccountsDocumentsAreRevoked) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto [store, counting] = counting_store(path);
  // grantee, owner, collection, document
  put_row(path, 'a', "00000007" "00000005" "01" "00000010", "0000000000000003");
  put_row(path, 'a', "00000009" "00000005" "0B" "FFFFFFFF", "0000000000000001");
  put_row(path, 'a', "00000009" "00000005" "02" "00000001", "0000000000000001");
  put_row(path, 'a', "00000005" "00000007" "01" "00000010", "0000000000000003");
  put_row(path, 'a', "00000007" "00000006" "01" "00000010", "0000000000000003");
  auto grantees = grantees_on_account(store, 5);
  ASSERT_TRUE(grantees) << grantees.error().to_string();
  EXPECT_EQ(*grantees, (std::vector<uint32_t>{7, 9}));
  ASSERT_TRUE(revoke_grants(store, *grantees, 5));
  auto left = grantees_on_account(store, 5);
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->empty());
  auto kept_by_5 = grantees_on_account(store, 7);
  ASSERT_TRUE(kept_by_5);
  EXPECT_EQ(*kept_by_5, (std::vector<uint32_t>{5}));
  auto kept_of_6 = grantees_on_account(store, 6);
  ASSERT_TRUE(kept_of_6);
  EXPECT_EQ(*kept_of_6, (std::vector<uint32_t>{7}));

  const int before = counting->writes;
  ASSERT_TRUE(revoke_grants(store, {}, 5));
  EXPECT_EQ(counting->writes, before);
}

TEST(WipeGrants, ManyGranteesAreRevokedInBatchesOfAThousand) {
  TempDir dir;
  auto [store, counting] = counting_store(dir / "target.db");
  std::vector<uint32_t> grantees;
  for (uint32_t g = 1; g <= 1001; ++g) grantees.push_back(g);
  const int before = counting->writes;
  ASSERT_TRUE(revoke_grants(store, grantees, 5));
  EXPECT_EQ(counting->writes - before, 2);
}

TEST(WipeGrants, MalformedGrantOfTheAccountFailsTheScan) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto [store, counting] = counting_store(path);
  put_row(path, 'a', "00000007" "00000005" "01" "00000010", "0003");
  auto grantees = grantees_on_account(store, 5);
  ASSERT_FALSE(grantees);
  EXPECT_EQ(grantees.error().error_class(), model::ErrorClass::Account);
}

TEST(WipeRanges, EveryAccountPrefixIsEmptiedAndOthersStay) {
  for (const uint32_t account : {uint32_t{5}, uint32_t{0xFFFFFFFF}}) {
    SCOPED_TRACE(account);
    TempDir dir;
    const auto path = dir / "target.db";
    auto [store, counting] = counting_store(path);
    const std::string a = account == 5 ? "00000005" : "FFFFFFFF";
    const std::string other = "00000004";
    for (const char s : {'l', 'i', 'p', 'c', 'v'}) {
      put_row(path, s, a + "00");
      put_row(path, s, a + "FFFFFFFF");
      put_row(path, s, other + "00");
    }
    for (const std::string b : {"00", "01", "02", "03", "04"}) {
      put_row(path, 'n', b + a + "01", "0500000000000000");
      put_row(path, 'n', b + other + "01", "0500000000000000");
    }
    put_row(path, 'n', "05" + a, "0500000000000000");
    ASSERT_TRUE(delete_account_ranges(store, account));
    for (const char s : {'l', 'i', 'p', 'c', 'v', 'n'}) {
      SCOPED_TRACE(s);
      v1::store::IterateParams all;
      all.subspace = static_cast<uint8_t>(s);
      all.end.assign(64, 0xFF);
      all.values = false;
      int kept = 0;
      ASSERT_TRUE(store.iterate(all, [&](v1::store::ByteView key, v1::store::ByteView) -> v1::store::Result<bool> {
        ++kept;
        const bool others = key.size() >= 5 && (key[0] == 0x05 || key[3] == 0x04 || key[4] == 0x04);
        EXPECT_TRUE(others) << "left a key of the wiped account";
        return true;
      }));
      EXPECT_EQ(kept, s == 'n' ? 6 : 1);
    }
  }
}

TEST(WipeSearch, StoreKeptEntriesOfTheFourIndexesAreDeleted) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto [store, counting] = counting_store(path);
  for (const std::string index : {"00", "01", "02", "03", "04"}) {
    put_row(path, 'z', index + "00000005" + "41");
    put_row(path, 'm', index + "00000005" + "42");
    put_row(path, 'y', index + "00000005" + "00000001" + "0000000000000001");
    put_row(path, 'y', "FF" + index + "00000005" + "00");
    put_row(path, 'z', index + "00000006" + "41");
  }
  for (const bool store_kept : {false, true}) {
    SCOPED_TRACE(store_kept);
    ASSERT_TRUE(delete_search_entries(store, 5, store_kept));
    int z = 0;
    int y = 0;
    for (const uint8_t s : {uint8_t{'z'}, uint8_t{'m'}, uint8_t{'y'}}) {
      v1::store::IterateParams all;
      all.subspace = s;
      all.end.assign(64, 0xFF);
      all.values = false;
      ASSERT_TRUE(store.iterate(all, [&](v1::store::ByteView, v1::store::ByteView) -> v1::store::Result<bool> {
        ++(s == 'y' ? y : z);
        return true;
      }));
    }
    // Only the tracing index (4) keeps the account's entries, and account 6 keeps its own.
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, store_kept ? 5 + 2 : 5 + 10);
  }
}

}  // namespace
}  // namespace target_v1::wipe

namespace target_v1::wipe {
namespace {

TEST(WipeAccount, WholeWipeLeavesNothingOfTheAccount) {
  for (const uint32_t account : {uint32_t{5}, uint32_t{0xFFFFFFFF}}) {
    SCOPED_TRACE(account);
    TempDir dir;
    const auto path = dir / "target.db";
    const auto store = test_support::store_with_tables(path);
    const std::string a = account == 5 ? "00000005" : "FFFFFFFF";
    put_row(path, 'p', a + "0B32" "00000001");
    put_row(path, 'l', a + "02" "0000000000000001");
    put_row(path, 'n', "03" + a, "F401000000000000");
    put_row(path, 'a', "00000007" + a + "0100000001", "0000000000000001");
    put_row(path, 'z', "00" + a + "41");
    put_row(path, 'u', "00", "00000007");
    WipeStage stage{store, v1::store::Registry(store, {}), SearchPlace::DataStoreKept, {},
                    [&](uint32_t id) { return unlink_account_blobs(store, id); }};
    ASSERT_TRUE(wipe_account(stage, account));
    for (const uint8_t s : {uint8_t{'p'}, uint8_t{'l'}, uint8_t{'n'}, uint8_t{'a'}, uint8_t{'z'}}) {
      auto has = store.iterate({s, {}, v1::store::Bytes(64, 0xFF), std::nullopt, true, false, std::nullopt},
                               [](v1::store::ByteView, v1::store::ByteView) -> v1::store::Result<bool> {
                                 ADD_FAILURE() << "a key of the wiped account is left";
                                 return false;
                               });
      ASSERT_TRUE(has);
    }
    auto version = store.get_u32(v1::store::RawKey{{0x00}, 'u'});
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, 7u) << "the claim subspace stays";
    ASSERT_TRUE(wipe_account(stage, account)) << "a repeat completes nothing more and fails nothing";
  }
}

TEST(WipeAccount, WithoutBlobUnlinkingNothingIsRemoved) {
  TempDir dir;
  const auto path = dir / "target.db";
  const auto store = test_support::store_with_tables(path);
  put_row(path, 'p', "00000005" "0B32" "00000001");
  WipeStage stage{store, v1::store::Registry(store, {}), SearchPlace::DataStoreKept, {}, {}};
  auto wiped = wipe_account(stage, 5);
  ASSERT_FALSE(wiped);
  EXPECT_EQ(wiped.error().error_class(), model::ErrorClass::Fatal);
  auto stage_of_keys = store.exists(v1::store::ValueKey{5, 11, 1, v1::store::Property{50}});
  ASSERT_TRUE(stage_of_keys);
  EXPECT_TRUE(*stage_of_keys);
}

}  // namespace
}  // namespace target_v1::wipe
