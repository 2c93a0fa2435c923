// The v1 target's blob writes and finalize steps on SQLite targets: the
// blob-stored mark, the change-log renewal of finalize_account with its
// counters, the quota recount, the tenant totals and the deletion of cached
// application bundles from a file-system blob store.
#include "target_v1/finalize/finalize_steps.h"

#include <gtest/gtest.h>

#include "source_v1/change_log.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/store/blob/fs_store.h"
#include "v1/store/registry/keys.h"

namespace target_v1::finalize {
namespace {

using support::hex;
using test_support::put_row;
using tw::testing::TempDir;

std::shared_ptr<TargetV1> open_finalize_target(const std::filesystem::path& path) {
  auto target = TargetV1::open(test_support::sqlite_definition(path), std::nullopt);
  EXPECT_TRUE(target) << target.error().to_string();
  return target ? *target : nullptr;
}

std::string be_hex(uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += fmt::format("{:02x}", static_cast<unsigned>((value >> (8 * i)) & 0xFF));
  return out;
}

// The document archive key of (account, collection, document).
void put_document(const std::filesystem::path& path, uint32_t account, uint8_t collection, uint32_t document) {
  put_row(path, 'p', be_hex(account, 4) + be_hex(collection, 1) + "32" + be_hex(document, 4));
}

void add_to_counter(const v1::store::Store& store, uint32_t account, v1::store::ValueClass cls, int64_t delta) {
  v1::store::WriteBatch batch;
  batch.with_account_id(account);
  v1::common::storage::add(batch, std::move(cls), delta);
  ASSERT_TRUE(store.commit(batch));
}

int64_t counter_value(const v1::store::Store& store, uint32_t account, v1::store::ValueClass cls) {
  auto read = store.get_counter(v1::store::ValueKey{account, 0, 0, std::move(cls)});
  EXPECT_TRUE(read) << read.error().to_string();
  return read ? *read : -1;
}

std::vector<source_v1::ChangeLogRow> renewed_rows(const v1::store::Store& store, uint32_t account,
                                                  model::LogKind kind) {
  auto rows = source_v1::read_change_rows(store, account, kind, 0, UINT64_MAX, 100);
  EXPECT_TRUE(rows) << rows.error().to_string();
  return rows ? *rows : std::vector<source_v1::ChangeLogRow>{};
}

source_v1::DecodedChangeSet renewed_set(std::vector<uint64_t> updated, std::vector<uint64_t> containers) {
  source_v1::DecodedChangeSet set;
  set.updated = std::move(updated);
  set.containers_updated = std::move(containers);
  return set;
}

TEST(FinalizeRenewal, EachGroupListsItsItemsAndContainersAboveBothCounters) {
  TempDir dir;
  const auto path = dir / "target.db";
  const auto store = test_support::store_with_tables(path);
  put_document(path, 3, 8, 1);
  put_document(path, 3, 9, 4);
  put_document(path, 3, 9, 2);
  put_document(path, 3, 10, 6);  // an address book without cards
  put_document(path, 3, 13, 9);
  put_document(path, 4, 12, 1);  // another account's file
  add_to_counter(store, 3, v1::store::AccountCounter{2}, 5);
  add_to_counter(store, 3, v1::store::AccountCounter{3}, 20);

  ASSERT_TRUE(renew_change_log(store, 3, 9));
  struct Expected {
    model::LogKind kind;
    uint64_t change_id;
    source_v1::DecodedChangeSet set;
  };
  const Expected expected[] = {
      {model::LogKind::Calendar, 10, renewed_set({2, 4}, {1})},
      {model::LogKind::AddressBook, 21, renewed_set({}, {6})},
      {model::LogKind::CalendarEventNotification, 10, renewed_set({9}, {})},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(static_cast<int>(e.kind));
    const auto rows = renewed_rows(store, 3, e.kind);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].change_id, e.change_id);
    EXPECT_EQ(rows[0].content, decltype(rows[0].content)(e.set));
    EXPECT_EQ(counter_value(store, 3, v1::store::AccountCounter{static_cast<uint8_t>(e.kind)}),
              static_cast<int64_t>(e.change_id));
  }
  EXPECT_TRUE(renewed_rows(store, 3, model::LogKind::FileNode).empty()) << "no files, no entry";
  EXPECT_EQ(counter_value(store, 3, v1::store::AccountCounter{4}), 0);

  ASSERT_TRUE(renew_change_log(store, 3, 9));
  const auto again = renewed_rows(store, 3, model::LogKind::Calendar);
  ASSERT_EQ(again.size(), 2u) << "a repeat adds one more entry";
  EXPECT_EQ(again[1].change_id, 11u);
}

TEST(FinalizeRenewal, ChangeIdIsOneAboveTheHigherCounter) {
  struct Case {
    int64_t target_counter;
    uint64_t source_counter;
    uint64_t change_id;
    int64_t counter_after;
  };
  const Case cases[] = {
      {5, 9, 10, 10},
      {12, 9, 13, 13},
      {0, 0, 1, 1},
      {-3, 0, 1, 1},
      {0, UINT64_MAX - 1, UINT64_MAX, INT64_MAX},
      {0, UINT64_MAX, UINT64_MAX, INT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source_counter);
    TempDir dir;
    const auto path = dir / "target.db";
    const auto store = test_support::store_with_tables(path);
    put_document(path, 1, 12, 7);
    if (c.target_counter != 0) add_to_counter(store, 1, v1::store::AccountCounter{4}, c.target_counter);
    ASSERT_TRUE(renew_change_log(store, 1, c.source_counter));
    const auto rows = renewed_rows(store, 1, model::LogKind::FileNode);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].change_id, c.change_id);
    EXPECT_EQ(counter_value(store, 1, v1::store::AccountCounter{4}), c.counter_after);
  }
}

TEST(FinalizeAccount, RenewsBeforeNeedingTheStageAndThenRecountsTheQuota) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto target = open_finalize_target(path);
  ASSERT_TRUE(target);
  put_document(path, 6, 12, 2);
  add_to_counter(target->store(), 6, v1::store::QuotaUsed{}, 500);
  add_to_counter(target->store(), 6, v1::store::UsageByKind{0}, 3);

  auto without_stage = target->finalize_account(6, model::AccountCounters{});
  ASSERT_FALSE(without_stage);
  EXPECT_EQ(without_stage.error(), model::Error(model::ErrorClass::Fatal, "the v1 server stage has not been started"));
  EXPECT_EQ(renewed_rows(target->store(), 6, model::LogKind::FileNode).size(), 1u) << "the renewal stays";

  ASSERT_TRUE(target->start_server_stage());
  // The placeholder file node is no stored record the recount could read.
  test_support::exec_sql(path, "DELETE FROM p");
  for (int round = 0; round < 2; ++round) {
    auto items = target->finalize_account(6, model::AccountCounters{});
    ASSERT_TRUE(items) << items.error().to_string();
    EXPECT_TRUE(items->empty());
    EXPECT_EQ(counter_value(target->store(), 6, v1::store::QuotaUsed{}), 0);
    EXPECT_EQ(counter_value(target->store(), 6, v1::store::UsageByKind{0}), 0);
  }
}

TEST(TargetBlobs, MarkedOnlyAfterTheBlobIsWrittenThroughTheStage) {
  TempDir dir;
  auto target = open_finalize_target(dir / "target.db");
  ASSERT_TRUE(target);
  model::BlobHash first{};
  first.fill(0x11);
  model::BlobHash second{};
  second.fill(0x22);
  const auto bytes = model::make_bytes({'h', 'e', 'l', 'l', 'o'});

  auto before_stage = target->write_blob(first, bytes);
  ASSERT_FALSE(before_stage);
  EXPECT_EQ(before_stage.error().message(), "the v1 server stage has not been started");

  ASSERT_TRUE(target->start_server_stage());
  // A blob stored without its mark counts as missing.
  const v1::store::BlobStore own(target->store());
  ASSERT_TRUE(own.put_blob(v1::store::ByteView(second.data(), second.size()), *bytes, {}));
  auto none = target->blobs_exist({first, second});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, (std::vector<bool>{false, false}));

  ASSERT_TRUE(target->write_blob(first, bytes));
  ASSERT_TRUE(target->write_blob(first, bytes)) << "writing a blob again succeeds";
  auto present = target->blobs_exist({second, first});
  ASSERT_TRUE(present);
  EXPECT_EQ(*present, (std::vector<bool>{false, true}));
  auto read = own.get_blob(v1::store::ByteView(first.data(), first.size()), {});
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, *bytes);
}

TEST(ApplicationBundle, KeyIsTheSha256OfTheApplicationName) {
  const std::pair<uint64_t, const char*> cases[] = {
      {1, "0dc0265a1f7f2e67baf1a8c9a735f93caaf5d07ad3266d1ff5b913d42a1d0285"},
      {2, "13b5b8b034a5a335e43ac313f3e9d80767d6c742bea257df3d155951ba7a14e9"},
  };
  for (const auto& [id, digest] : cases) {
    const auto key = application_bundle_key(id);
    EXPECT_EQ(std::vector<uint8_t>(key.begin(), key.end()), hex(digest)) << id;
  }
  EXPECT_FALSE(external_blob_store_name(v1::store::BlobStore::Kind::Store));
  EXPECT_EQ(external_blob_store_name(v1::store::BlobStore::Kind::FileSystem), "file system");
  EXPECT_EQ(external_blob_store_name(v1::store::BlobStore::Kind::S3), "S3");
  EXPECT_EQ(external_blob_store_name(v1::store::BlobStore::Kind::Sharded), "sharded");
}

// Registers object `id` of `kind` in the registry's kind index.
void put_registry_member(const std::filesystem::path& path, uint16_t kind, uint64_t id) {
  put_row(path, 'b', "ffff" + be_hex(kind, 2) + be_hex(id, 8));
}

constexpr uint16_t kAccountKind = 0;
constexpr uint16_t kApplicationKind = 11;
constexpr uint16_t kBlobStoreKind = 16;
constexpr uint16_t kTenantKind = 111;
constexpr uint16_t kMemberTenantIdProperty = 21;

TEST(TargetFinalize, BlobsTenantTotalsAndBundlesOfAFileSystemBlobStore) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto target = open_finalize_target(path);
  ASSERT_TRUE(target);
  const auto& store = target->store();
  v1::registry::schema::BlobStore settings;
  settings.variant = v1::registry::schema::BlobStore::kFileSystem;
  settings.fileSystem.path = (dir / "blobs").string();
  const auto object = v1::registry::Object::from(settings);
  v1::store::WriteBatch put;
  put.set(v1::store::registry::object_class(kBlobStoreKind, v1::registry::ObjectType::kSingletonId),
          object.encode());
  ASSERT_TRUE(store.commit(put));

  for (const uint64_t tenant : {1, 2}) put_registry_member(path, kTenantKind, tenant);
  for (const uint64_t account : {5, 6, 7}) put_registry_member(path, kAccountKind, account);
  put_row(path, 'b', be_hex(kAccountKind, 2) + be_hex(kMemberTenantIdProperty, 2) + be_hex(1, 8) + be_hex(5, 8));
  put_row(path, 'b', be_hex(kAccountKind, 2) + be_hex(kMemberTenantIdProperty, 2) + be_hex(1, 8) + be_hex(6, 8));
  add_to_counter(store, 5, v1::store::QuotaUsed{}, 100);
  add_to_counter(store, 6, v1::store::QuotaUsed{}, 250);
  add_to_counter(store, 7, v1::store::QuotaUsed{}, 999);  // in no tenant
  add_to_counter(store, 0, v1::store::TenantQuotaUsed{1}, 40);
  add_to_counter(store, 0, v1::store::TenantQuotaUsed{2}, 77);

  for (const uint64_t app : {1, 2}) put_registry_member(path, kApplicationKind, app);
  auto blobs = v1::store::FsStore::open(v1::store::FsStoreSettings{(dir / "blobs").string(), 2});
  ASSERT_TRUE(blobs) << blobs.error();
  const auto bundle = application_bundle_key(1);
  ASSERT_TRUE(blobs->put_blob(v1::store::ByteView(bundle.data(), bundle.size()), hex("01 02"), {}));

  ASSERT_TRUE(target->start_server_stage());
  // Blobs go into the stage's blob store, the mark into the data store.
  model::BlobHash blob{};
  blob.fill(0x5A);
  ASSERT_TRUE(target->write_blob(blob, model::make_bytes({'m', 'a', 'i', 'l'})));
  auto in_files = blobs->get_blob(v1::store::ByteView(blob.data(), blob.size()), {});
  ASSERT_TRUE(in_files && *in_files);
  EXPECT_EQ(**in_files, (std::vector<uint8_t>{'m', 'a', 'i', 'l'}));
  auto in_store = v1::store::BlobStore(store).get_blob(v1::store::ByteView(blob.data(), blob.size()), {});
  ASSERT_TRUE(in_store);
  EXPECT_FALSE(*in_store);
  auto marked = target->blobs_exist({blob});
  ASSERT_TRUE(marked);
  EXPECT_EQ(*marked, std::vector<bool>{true});

  auto items = target->finalize({});
  ASSERT_TRUE(items) << items.error().to_string();
  EXPECT_EQ(counter_value(store, 0, v1::store::TenantQuotaUsed{1}), 350);
  EXPECT_EQ(counter_value(store, 0, v1::store::TenantQuotaUsed{2}), 0);
  model::ReportItem deleted;
  deleted.severity = model::Severity::Info;
  deleted.category = model::ReportCategory::Changed;
  deleted.object = model::ReportObject::named("Application", 1);
  deleted.message =
      "the cached bundle of this Application was deleted from the external file system blob store; v1 downloads "
      "its own on the next start";
  EXPECT_EQ(*items, std::vector<model::ReportItem>{deleted});

  auto again = target->finalize({});
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty()) << "a deleted bundle is not reported twice";
  EXPECT_EQ(counter_value(store, 0, v1::store::TenantQuotaUsed{1}), 350);
}

TEST(TargetFinalize, TheDataStoresOwnBlobsKeepTheirBundles) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto target = open_finalize_target(path);
  ASSERT_TRUE(target);
  put_registry_member(path, kApplicationKind, 1);
  const auto bundle = application_bundle_key(1);
  const v1::store::BlobStore own(target->store());
  ASSERT_TRUE(own.put_blob(v1::store::ByteView(bundle.data(), bundle.size()), hex("01"), {}));
  ASSERT_TRUE(target->start_server_stage());
  auto items = target->finalize({});
  ASSERT_TRUE(items) << items.error().to_string();
  EXPECT_TRUE(items->empty());
  auto kept = own.get_blob(v1::store::ByteView(bundle.data(), bundle.size()), {});
  ASSERT_TRUE(kept);
  EXPECT_TRUE(*kept);
}

}  // namespace
}  // namespace target_v1::finalize
