// Opening data stores from their definitions, on real SQLite files.
#include "v1/store/open/open_data_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/services.h"
#include "support/temp_dir.h"
#include "v1/store/error_helpers.h"
#include "v1/store/postgres/test_database.h"
#include "v1/registry/utils/secret/secret_key.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store {
namespace {

using v1::registry::schema::DataStore;

DataStore sqlite_definition(const std::filesystem::path& path) {
  DataStore d;
  d.variant = DataStore::kSqlite;
  d.sqlite.path = path.string();
  return d;
}

DataStore of_variant(std::uint16_t variant) {
  DataStore d;
  d.variant = variant;
  return d;
}

std::shared_ptr<sqlite::SqliteStore> sqlite_of(const Store& store) {
  return std::dynamic_pointer_cast<sqlite::SqliteStore>(store.backend());
}

// A database with its tables, closed cleanly (no "-wal" file left).
void create_database(const std::filesystem::path& path) {
  auto store = open_data_store(sqlite_definition(path));
  ASSERT_TRUE(store) << store.error();
  ASSERT_EQ(store->kind(), StoreKind::Sqlite);
  auto tables = sqlite_of(*store)->create_tables();
  ASSERT_TRUE(tables) << tables.error().to_string();
}

void touch(const std::filesystem::path& path) { std::ofstream(path).flush(); }

TEST(OpenDataStore, SqliteOpensReadWriteAndCreatesTheFile) {
  tw::testing::TempDir dir;
  const auto path = dir.path() / "store.db";
  create_database(path);
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
}

TEST(OpenDataStore, BuildOpensSqliteReadOnlyWithFourConnections) {
  tw::testing::TempDir dir;
  const auto path = dir.path() / "store.db";
  create_database(path);
  DataStore d = sqlite_definition(path);
  d.sqlite.poolMaxConnections = 100;
  d.sqlite.poolWorkers = 0;  // counts as absent
  auto store = build_data_store(d);
  ASSERT_TRUE(store) << store.error();
  auto backend = sqlite_of(*store);
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(backend->read_only());
  EXPECT_EQ(backend->max_connections(), 4u);
  EXPECT_GE(backend->workers(), 4u);
  auto found = backend->exists('c', ByteView());
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_FALSE(*found);
}

TEST(OpenDataStore, PoolWorkersAreTakenFromTheDefinition) {
  tw::testing::TempDir dir;
  const auto path = dir.path() / "store.db";
  create_database(path);
  DataStore d = sqlite_definition(path);
  d.sqlite.poolWorkers = 9;
  auto store = build_data_store(d);
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ(sqlite_of(*store)->workers(), 9u);
}

TEST(OpenDataStore, ReadOnlyOpeningThroughASymbolicLinkWithEscapedNameCharacters) {
  tw::testing::TempDir dir;
  const auto real = dir.path() / "a?b#c%d.db";
  create_database(real);
  const auto link = dir.path() / "link.db";
  std::filesystem::create_symlink(real, link);
  auto store = build_data_store(sqlite_definition(link));
  ASSERT_TRUE(store) << store.error();
  EXPECT_TRUE(sqlite_of(*store)->read_only());
  // The leftover-file check looks beside the resolved file; the message
  // shows the path as written.
  touch(real.string() + "-journal");
  auto refused = build_data_store(sqlite_definition(link));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "SQLite database " + link.string() +
                                 " has a -journal file that was not checkpointed; stop every server using it so it "
                                 "closes cleanly");
}

TEST(OpenDataStore, ReadOnlyRefusals) {
  tw::testing::TempDir dir;
  const auto path = dir.path() / "store.db";
  create_database(path);
  touch(path.string() + "-wal");
  touch(path.string() + "-journal");
  auto both = build_data_store(sqlite_definition(path));
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error(), "SQLite database " + path.string() +
                              " has a -wal file that was not checkpointed; stop every server using it so it closes "
                              "cleanly");

  for (const auto& missing : {dir.path(), dir.path() / "absent.db"}) {
    auto refused = build_data_store(sqlite_definition(missing));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "SQLite database " + missing.string() + " not found");
  }
}

TEST(OpenDataStore, KindsWithoutABackEnd) {
  struct Case {
    std::uint16_t variant;
    std::string text;
  };
  const Case cases[] = {
      {DataStore::kFoundationDb, "Binary was not compiled with the selected data store backend"},
      {DataStore::kRocksDb, "the RocksDB data store back end is not yet available"},
      {DataStore::kMySql, "the MySQL data store back end is not yet available"},
  };
  for (const auto& c : cases) {
    for (auto open : {&open_data_store, &build_data_store}) {
      auto store = open(of_variant(c.variant));
      ASSERT_FALSE(store);
      EXPECT_EQ(store.error(), c.text);
    }
  }
}


Result<Bytes> copy_value(ByteView, ByteView v) { return Bytes(v.begin(), v.end()); }

std::optional<Bytes> raw_value(const Store& store, Bytes key) {
  auto r = store.get_value<Bytes>(RawKey{std::move(key), 'v'}, copy_value);
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  return r ? *r : std::nullopt;
}

DataStore postgres_definition(const std::string& host, uint64_t port, const std::string& database) {
  DataStore d;
  d.variant = DataStore::kPostgreSql;
  d.postgreSql.host = host;
  d.postgreSql.port = port;
  d.postgreSql.database = database;
  d.postgreSql.connectTimeout = v1::registry::schema::Duration::from_millis(5000);
  return d;
}

TEST(OpenDataStore, PostgresOpensOnTheServerWithTheResolvedPassword) {
  postgres::testing::TestDatabase db;
  if (db.missing) {
    if (tw::testing::in_ci()) FAIL() << *db.missing;
    GTEST_SKIP() << *db.missing;
  }
  const postgres::PostgresSettings s = db.settings();
  DataStore d = postgres_definition(s.host, s.port, db.name);
  d.postgreSql.authUsername = s.user;
  d.postgreSql.authSecret.variant = v1::registry::schema::SecretKeyOptional::kValue;
  d.postgreSql.authSecret.value.secret = *s.password;
  d.postgreSql.poolMaxConnections = 3;
  auto store = open_data_store(d);
  ASSERT_TRUE(store) << store.error();
  ASSERT_EQ(store->kind(), StoreKind::Postgres);
  auto pg = std::dynamic_pointer_cast<postgres::PostgresStore>(store->backend());
  EXPECT_EQ(pg->max_connections(), 3u);
  ASSERT_TRUE(pg->create_tables());
  ASSERT_TRUE(pg->create_tables());  // a second time changes nothing
  WriteBatch b;
  b.set(Raw{{1, 2}, 'v'}, Bytes{9});
  ASSERT_TRUE(store->commit(b));
  EXPECT_EQ(raw_value(*store, {1, 2}), Bytes{9});

  // With read replicas the primary sits behind the replica composite.
  auto& replica = d.postgreSql.readReplicas.emplace_back();
  replica.value.host = s.host;
  replica.value.port = s.port;
  replica.value.database = db.name;
  replica.value.authUsername = s.user;
  replica.value.authSecret = d.postgreSql.authSecret;
  auto with_replica = open_data_store(d);
  ASSERT_TRUE(with_replica) << with_replica.error();
  EXPECT_EQ(with_replica->kind(), StoreKind::SqlReadReplicas);
  EXPECT_EQ(raw_value(*with_replica, {1, 2}), Bytes{9});
}

TEST(OpenDataStore, PostgresUnresolvableSecretFailsTheOpening) {
  DataStore d = postgres_definition("127.0.0.1", 1, "none");
  d.postgreSql.authSecret.variant = v1::registry::schema::SecretKeyOptional::kEnvironmentVariable;
  d.postgreSql.authSecret.environmentVariable.variableName = "TW_TEST_UNSET_PASSWORD_VARIABLE";
  auto resolved = v1::registry::utils::secret::resolve_key(d.postgreSql.authSecret);
  ASSERT_FALSE(resolved);
  auto store = open_data_store(d);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), resolved.error());
}

TEST(OpenDataStore, PostgresUnreachableServerOpensAndFailsTheFirstRead) {
  auto store = open_data_store(postgres_definition("127.0.0.1", 1, "none"));
  ASSERT_TRUE(store) << store.error();
  auto read = store->get_value<Bytes>(RawKey{{1}, 'v'}, copy_value);
  ASSERT_FALSE(read);
  EXPECT_EQ(v1::store::testing::event_name(read.error()), "store.postgresql-error");
}

}  // namespace
}  // namespace v1::store
