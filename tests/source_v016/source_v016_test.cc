// The adapter over real stores: building it from a definition, keeping its
// stores current, blob reads, accounts, counters and the registry listing.
#include "source_v016/source_v016.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "source_v016/store_access.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "v016/registry/schema.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/registry/registry.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace source_v016 {
namespace {

namespace fs = std::filesystem;
namespace schema = v016::registry::schema;
using support::hex;
using support::text_bytes;
using v016::store::Bytes;
using v016::store::EphemeralStore;
using v016::store::RegistryClass;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::WriteBatch;
using v016::store::blob::CompressionAlgo;

void commit(const Store& store, WriteBatch& batch) {
  auto r = store.commit(batch);
  ASSERT_TRUE(r) << r.error().to_string();
}

void put_raw_source_v016(const Store& store, ValueClass cls, Bytes value) {
  WriteBatch b;
  b.set(std::move(cls), std::move(value));
  commit(store, b);
}

SourceV016 over(Store store, StoreRefresh refresh = StoreRefresh::fixed()) {
  SourceV016::Parts parts;
  parts.data = store;
  parts.blobs = v016::store::blob::BlobStore::over(store);
  parts.refresh = std::move(refresh);
  return SourceV016(std::move(parts));
}

class SqliteSourceOpen : public ::testing::Test {
 protected:
  // A closed SQLite source recording `version` (none: no record).
  SourceConfig make(std::optional<Bytes> version, uint8_t subspace = 'p') {
    auto writer = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(db);
    EXPECT_TRUE(writer);
    const Store store(writer);
    if (version) put_raw_source_v016(store, ValueClass::Any{subspace, {0}}, *version);
    EXPECT_TRUE(v016::store::blob::BlobStore::over(store).put_blob(Bytes(32, 7), text_bytes("body"), CompressionAlgo::Lz4));
    writer.reset();
    std::error_code ec;
    fs::remove(db.string() + "-wal", ec);
    fs::remove(db.string() + "-shm", ec);
    SourceConfig config;
    config.data_store.variant = schema::DataStore::kSqlite;
    config.data_store.sqlite.path = db.string();
    return config;
  }

  tw::testing::TempDir dir;
  fs::path db = dir / "data.db";
};

TEST_F(SqliteSourceOpen, SchemaVersionsAreAcceptedOrRefused) {
  struct Case {
    std::optional<Bytes> version;
    uint8_t subspace;
    std::string error;  // empty: accepted
  } cases[] = {
      {hex("00 00 00 06"), 'p', ""},
      {std::nullopt, 'p', ""},
      {hex("00 00 00 05"), 'p', "the source holds v0.16 schema version 5, this build reads 6"},
      {hex("00 00 00 07"), 'u', "the source is a v1 store (schema version 7), not a v0.16 store"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    fs::remove(db);
    auto source = SourceV016::open(make(c.version, c.subspace));
    if (c.error.empty()) {
      ASSERT_TRUE(source) << source.error();
      EXPECT_EQ((*source)->refresh().kind, StoreRefresh::Kind::SqliteGuard);
    } else {
      ASSERT_FALSE(source);
      EXPECT_EQ(source.error(), c.error);
    }
  }
}

TEST_F(SqliteSourceOpen, AWalFileMadeAfterOpeningFailsTheGuard) {
  auto source = SourceV016::open(make(hex("00 00 00 06")));
  ASSERT_TRUE(source) << source.error();
  EXPECT_TRUE((*source)->blob_store());
  EXPECT_TRUE((*source)->check_sqlite_unchanged());
  auto blob = (*source)->read_blob(model::BlobHash{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                                   7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  ASSERT_TRUE(blob && *blob);
  EXPECT_EQ(***blob, text_bytes("body"));

  std::ofstream(db.string() + "-wal") << "";
  for (auto r : {(*source)->blob_store(), (*source)->open_store(std::chrono::seconds(0)),
                 (*source)->check_sqlite_unchanged()}) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().error_class(), model::ErrorClass::Fatal);
    EXPECT_TRUE(r.error().message().starts_with("the SQLite source " + fs::canonical(db).string() +
                                                " changed after it was opened: "))
        << r.error().message();
  }
}

TEST(SourceBlobs, AMissingBlobIsNoneAfterFourReads) {
  SourceV016 source = over(Store(EphemeralStore::create()));
  const auto start = std::chrono::steady_clock::now();
  auto blob = source.read_blob(model::BlobHash{});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(blob) << blob.error().to_string();
  EXPECT_FALSE(*blob);
  EXPECT_GE(took, 3 * SourceV016::kBlobRetryWait) << "three waits between four reads";
}

TEST(SourceBlobs, AnUnconfiguredStoreFailsFatally) {
  SourceV016 source = over(Store());
  auto blob = source.read_blob(model::BlobHash{});
  ASSERT_FALSE(blob);
  EXPECT_EQ(blob.error().error_class(), model::ErrorClass::Fatal);
  EXPECT_NE(blob.error().message().find("store.not-configured"), std::string::npos) << blob.error().message();
}

TEST(SourceBlobs, TheReadBackAdapterFollowsTheRegistrysBlobStore) {
  tw::testing::TempDir dir;
  auto memory = EphemeralStore::create();
  const Store store(memory);
  SourceV016 source = over(store, StoreRefresh::reload_blob_store());
  ASSERT_TRUE(source.blob_store());
  const Bytes key = text_bytes("k");
  ASSERT_TRUE(source.current_blob_store().put_blob(key, key, CompressionAlgo::None));
  EXPECT_TRUE(memory->get_blob(key)) << "no BlobStore object: the data store holds the blobs";

  schema::BlobStore settings;
  settings.variant = schema::BlobStore::kFileSystem;
  settings.fileSystem.path = dir.path().string();
  auto written = v016::store::Registry(store).write(
      v016::store::RegistryWrite::Insert{v016::registry::Object::from(settings), std::nullopt});
  ASSERT_TRUE(written) << written.error().to_string();
  ASSERT_TRUE(source.blob_store());
  ASSERT_TRUE(source.current_blob_store().put_blob(key, key, CompressionAlgo::None));
  EXPECT_TRUE(fs::exists(dir / "6b" / "nm"));
}

TEST(SourceAccounts, ListedAscendingWithTheirCounters) {
  const Store store(EphemeralStore::create());
  SourceV016 source = over(store);
  auto empty = source.accounts();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // Account objects (the listing reads keys only, so the value may be
  // anything), and change counters.
  for (uint64_t id : {9ull, 1ull, 3ull, 1ull << 32}) put_raw_source_v016(store, RegistryClass::Object{0, id}, {0xFF});
  WriteBatch counters;
  for (auto [account, value] : {std::pair{1u, -5}, {3u, 7}, {4u, 2}}) {
    counters.with_account_id(account).add_counter(ValueClass::ChangeIdCounter{}, value);
  }
  counters.with_account_id(3).with_collection(2).add_counter(ValueClass::CollectionCounter{}, 11);
  commit(store, counters);

  auto listed = source.accounts();
  ASSERT_TRUE(listed) << listed.error().to_string();
  EXPECT_EQ(*listed, (std::vector<model::AccountEntry>{{0, 1}, {7, 3}, {0, 9}}));
}

TEST(SourceAccounts, CountersOfOneAccount) {
  const Store store(EphemeralStore::create());
  SourceV016 source = over(store);
  auto none = source.account_counters(5);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, model::AccountCounters{});

  WriteBatch b;
  b.with_account_id(5).add_counter(ValueClass::ChangeIdCounter{}, 40);
  for (auto [c, v] : {std::pair<uint8_t, int64_t>{0, 3}, {1, 0}, {2, -1}, {4, 4294967296}, {13, 4294967295}}) {
    b.with_collection(c).add_counter(ValueClass::CollectionCounter{}, v);
  }
  b.with_collection(1);
  for (auto [m, v] : {std::pair<uint32_t, int64_t>{9, 4294967296}, {2, 6}, {7, 0}}) {
    b.with_document_id(m).set(ValueClass::Property{50}, {0});
    if (v != 0) b.add_counter(ValueClass::Property{84}, v);
  }
  b.with_account_id(6).with_collection(1).with_document_id(1).set(ValueClass::Property{50}, {0});
  commit(store, b);

  auto got = source.account_counters(5);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(got->change_counter, 40u);
  model::AccountCounters want;
  want.change_counter = 40;
  want.collection_counters[0] = 3;
  want.collection_counters[13] = 4294967295u;
  want.id_counters = {{2, 6}, {7, 0}, {9, 0}};
  EXPECT_EQ(*got, want);
}

TEST(SourceRegistry, PagesOfOneKind) {
  const Store store(EphemeralStore::create());
  schema::Application app;
  app.description = "app";
  const Bytes stored = v016::registry::Object::from(app).encode();
  for (uint64_t id : {1, 2, 3, 4}) put_raw_source_v016(store, RegistryClass::Object{11, id}, id == 2 ? hex("7F") : stored);
  schema::AccountSettings settings;
  put_raw_source_v016(store, RegistryClass::Object{2, v016::store::registry::SINGLETON_ID},
          v016::registry::Object::from(settings).encode());

  auto page = list_registry_objects(std::nullopt, store, "x:Application", 2);
  ASSERT_TRUE(page) << page.error().to_string();
  ASSERT_EQ(page->objects.size(), 2u);
  EXPECT_EQ(page->objects[0].first, (model::RegistryRef{"x:Application", 1}));
  EXPECT_EQ(page->objects[1].first, (model::RegistryRef{"x:Application", 3}));
  EXPECT_EQ(page->objects[0].second["description"], "app");
  EXPECT_EQ(page->undecodable, (std::vector<model::RegistryRef>{{"x:Application", 2}}));

  auto rest = list_registry_objects(3, store, "Application", 0);
  ASSERT_TRUE(rest);
  ASSERT_EQ(rest->objects.size(), 1u);
  EXPECT_EQ(rest->objects[0].first, (model::RegistryRef{"Application", 4}));

  auto singleton = list_registry_objects(std::nullopt, store, "AccountSettings", 10);
  ASSERT_TRUE(singleton);
  ASSERT_EQ(singleton->objects.size(), 1u);
  EXPECT_EQ(singleton->objects[0].first, (model::RegistryRef{"AccountSettings", std::nullopt}));

  auto end = list_registry_objects(UINT64_MAX, Store(), "Application", 10);
  ASSERT_TRUE(end) << "nothing is read";
  EXPECT_TRUE(end->objects.empty());

  auto unknown = list_registry_objects(std::nullopt, store, "Nothing", 10);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().to_string(), "fatal error: unknown v0.16 registry object Nothing");
}

}  // namespace
}  // namespace source_v016
