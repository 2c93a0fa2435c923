// Opening a version 0.16 source: the definition file, the read-only data
// store, the schema version, the SQLite fingerprint, and the error and blob
// store access every operation stands on.
#include "source_v016/open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "source_v016/sqlite_fingerprint.h"
#include "source_v016/store_access.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "v016/store/store_error.h"

namespace source_v016 {
namespace {

namespace fs = std::filesystem;
using support::hex;
using v016::store::Bytes;
using v016::store::EphemeralStore;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::WriteBatch;
using v016::trc::StoreEvent;
namespace schema = v016::registry::schema;

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Raw records written through the store's own batch writer.
void put_raw(const Store& store, uint8_t subspace, Bytes key, Bytes value) {
  WriteBatch batch;
  batch.set(ValueClass::Any{subspace, std::move(key)}, std::move(value));
  auto r = store.commit(batch);
  ASSERT_TRUE(r) << r.error().to_string();
}

TEST(SchemaVersion, ReadFromTheTwoVersionRecords) {
  struct Record {
    uint8_t subspace;
    Bytes key;
    Bytes value;
  };
  struct Case {
    const char* name;
    std::vector<Record> records;
    SchemaVersion want;
  } cases[] = {
      {"neither", {}, SchemaVersion::missing()},
      {"v0.16 version 5", {{'p', {0}, hex("00 00 00 05")}}, SchemaVersion::v016(5)},
      {"v1 wins over v0.16", {{'u', {0}, hex("00 00 00 07")}, {'p', {0}, hex("00 00 00 06")}}, SchemaVersion::v1(7)},
      {"v1 whole number", {{'u', {0}, hex("80 00 00 07")}}, SchemaVersion::v1(0x80000007)},
      {"other keys are not seen", {{'p', {}, hex("00 00 00 06")}, {'p', {1}, hex("00 00 00 06")}},
       SchemaVersion::missing()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Store store(EphemeralStore::create());
    for (const auto& r : c.records) put_raw(store, r.subspace, r.key, r.value);
    auto v = read_schema_version(store);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(*v, c.want);
  }
}

TEST(SchemaVersion, RecordsOfTheWrongLengthAreErrors) {
  for (const Bytes& value : {hex("00 00 06"), hex("00 00 00 00 00 00 00 06")}) {
    const Store store(EphemeralStore::create());
    put_raw(store, 'p', {0}, value);
    auto v = read_schema_version(store);
    ASSERT_FALSE(v);
    EXPECT_TRUE(v.error().starts_with("cannot read the schema version: ")) << v.error();
    EXPECT_NE(v.error().find("store.data-corruption"), std::string::npos) << v.error();
  }
}

TEST(SchemaVersion, AFailingFirstReadEndsTheRead) {
  auto v = read_schema_version(Store());
  ASSERT_FALSE(v);
  EXPECT_TRUE(v.error().starts_with("cannot read the schema version: ")) << v.error();
}

TEST(StoreDefinition, ReadErrorsNameThePath) {
  tw::testing::TempDir dir;
  const std::string missing = (dir / "missing.json").string();
  auto r = read_store_definition(missing);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("cannot read " + missing + ": ")) << r.error();

  for (const char* text : {"", R"({"@type":"Nothing"})", "[1, 2"}) {
    SCOPED_TRACE(text);
    const std::string path = (dir / "bad.json").string();
    write_file(path, text);
    auto bad = read_store_definition(path);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("cannot parse " + path + ": ")) << bad.error();
  }
}

TEST(StoreDefinition, FoundationDbIsReadButNotOpened) {
  tw::testing::TempDir dir;
  write_file(dir / "c.json", R"({"@type":"FoundationDb"})");
  auto config = read_store_definition((dir / "c.json").string());
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->data_store.variant, schema::DataStore::kFoundationDb);
  EXPECT_EQ(config->reopen_interval, std::chrono::seconds(30));
  EXPECT_FALSE(config->path_map);
  auto opened = open_data_store(config->data_store);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Binary was not compiled with the selected data store backend");
}

TEST(StoreDefinition, MissingBackEndsSayWhichOne) {
  struct Case {
    uint16_t variant;
    const char* error;
  } cases[] = {
      {schema::DataStore::kRocksDb, "the RocksDB data store back end is not yet available"},
      {schema::DataStore::kPostgreSql, "the PostgreSQL data store back end is not yet available"},
      {schema::DataStore::kMySql, "the MySQL data store back end is not yet available"},
  };
  for (const auto& c : cases) {
    schema::DataStore d;
    d.variant = c.variant;
    auto opened = open_data_store(d);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.error);
  }
}

TEST(StoreDefinition, PathsAreRemappedBeforeOpening) {
  schema::DataStore d;
  d.variant = schema::DataStore::kSqlite;
  d.sqlite.path = "/old/data.db";
  const PathMap map = [](const std::string& p) { return p.starts_with("/old/") ? "/new/" + p.substr(5) : p; };
  EXPECT_EQ(remap_store_paths(d, map).sqlite.path, "/new/data.db");
  EXPECT_EQ(remap_store_paths(d, {}).sqlite.path, "/old/data.db");
  d.variant = schema::DataStore::kFoundationDb;
  d.foundationDb.clusterFile = "/old/fdb.cluster";
  EXPECT_EQ(remap_store_paths(d, map).foundationDb.clusterFile, "/new/fdb.cluster");

  schema::BlobStore b;
  b.variant = schema::BlobStore::kSharded;
  b.sharded.stores.resize(2);
  b.sharded.stores[0].value.variant = schema::BlobStoreBase::kFileSystem;
  b.sharded.stores[0].value.fileSystem.path = "/old/a";
  b.sharded.stores[1].value.variant = schema::BlobStoreBase::kS3;
  const auto remapped = remap_blob_store_paths(b, map);
  EXPECT_EQ(remapped.sharded.stores[0].value.fileSystem.path, "/new/a");
  EXPECT_EQ(remapped.sharded.stores[1], b.sharded.stores[1]);
}

// A SQLite source as a v0.16 server leaves it: a closed database file.
class SqliteSource : public ::testing::Test {
 protected:
  void SetUp() override {
    auto writer = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(db);
    ASSERT_TRUE(writer);
    put_raw(Store(writer), 'p', {0}, hex("00 00 00 06"));
    writer.reset();
    // Checkpointed and closed: no "-wal" file stays beside the database.
    std::error_code ec;
    fs::remove(db.string() + "-wal", ec);
    fs::remove(db.string() + "-shm", ec);
    write_file(dir / "config.json", R"({"@type":"Sqlite","path":")" + db.string() + R"("})");
  }

  tw::testing::TempDir dir;
  fs::path db = dir / "data.db";
};

TEST_F(SqliteSource, OpensReadOnlyAndReadsItsVersion) {
  auto config = read_store_definition((dir / "config.json").string());
  ASSERT_TRUE(config) << config.error();
  auto store = open_data_store(config->data_store);
  ASSERT_TRUE(store) << store.error();
  auto v = read_schema_version(*store);
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(*v, SchemaVersion::v016(6));

  WriteBatch batch;
  batch.set(ValueClass::Any{'p', {1}}, {1});
  EXPECT_FALSE(store->commit(batch)) << "the source is opened read-only";
}

TEST_F(SqliteSource, AMissingFileIsNotCreated) {
  schema::DataStore d;
  d.variant = schema::DataStore::kSqlite;
  d.sqlite.path = (dir / "none.db").string();
  auto store = open_data_store(d);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), "SQLite database " + d.sqlite.path + " not found");
  EXPECT_FALSE(fs::exists(dir / "none.db"));
}

TEST_F(SqliteSource, TheFingerprintCatchesChanges) {
  auto taken = SqliteFingerprint::take(db.string());
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->path, fs::canonical(db).string());
  EXPECT_EQ(taken->wal_path, taken->path + "-wal");
  EXPECT_TRUE(taken->check());

  const std::string changed = "fatal error: the SQLite source " + taken->path +
                              " changed after it was opened: a v0.16 server started, or another process (sqlite3, "
                              "a backup tool) opened it and created a -wal file; stop every process using it and rerun";
  // A "-wal" file made after opening.
  write_file(taken->wal_path, "");
  auto with_wal = taken->check();
  ASSERT_FALSE(with_wal);
  EXPECT_EQ(with_wal.error().to_string(), changed);
  EXPECT_FALSE(SqliteFingerprint::take(db.string())) << "no fingerprint while a -wal file lies there";
  fs::remove(taken->wal_path);
  EXPECT_TRUE(taken->check());

  // The file grows.
  std::ofstream(db, std::ios::binary | std::ios::app) << "x";
  auto grown = taken->check();
  ASSERT_FALSE(grown);
  EXPECT_EQ(grown.error().to_string(), changed);

  // Another file under the same name.
  auto again = SqliteFingerprint::take(db.string());
  ASSERT_TRUE(again);
  const fs::path other = dir / "other.db";
  fs::copy_file(db, other);
  fs::rename(other, db);
  EXPECT_FALSE(again->check());

  EXPECT_FALSE(SqliteFingerprint::take((dir / "missing.db").string()));
}

TEST(SourceBlobStore, DefinitionsAreCheckedBeforeOpening) {
  tw::testing::TempDir dir;
  fs::create_directory(dir / "a");
  using schema::BlobStore;
  auto fs_store = [&](std::string path) {
    BlobStore b;
    b.variant = BlobStore::kFileSystem;
    b.fileSystem.path = std::move(path);
    return b;
  };
  auto sharded = [&](std::string first, std::string second) {
    BlobStore b;
    b.variant = BlobStore::kSharded;
    b.sharded.stores.resize(2);
    b.sharded.stores[0].value.variant = schema::BlobStoreBase::kFileSystem;
    b.sharded.stores[0].value.fileSystem.path = first;
    b.sharded.stores[1].value.variant = schema::BlobStoreBase::kFileSystem;
    b.sharded.stores[1].value.fileSystem.path = second;
    return b;
  };
  const std::string a = (dir / "a").string(), missing = (dir / "missing").string();
  BlobStore azure;
  azure.variant = BlobStore::kAzure;
  struct Case {
    BlobStore definition;
    std::string error;  // empty: opens
  } cases[] = {
      {fs_store(a), ""},
      {fs_store(missing), "the v0.16 file system blob store " + missing + " does not exist"},
      {sharded(a, a), ""},
      {sharded(a, missing), "the v0.16 file system blob store shard " + missing + " does not exist"},
      {azure, "this binary was not compiled with the configured v0.16 blob store backend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto opened = open_blob_store(c.definition, Store(EphemeralStore::create()));
    if (c.error.empty()) {
      EXPECT_TRUE(opened) << opened.error();
    } else {
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(), c.error);
    }
  }
  EXPECT_FALSE(fs::exists(dir / "missing")) << "a failed check creates nothing";
}

}  // namespace
}  // namespace source_v016
