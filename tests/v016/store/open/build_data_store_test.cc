// Opening a data store for reading and writing from its definition.
#include "v016/store/open/build_data_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "v016/store/sqlite/sqlite_store.h"

namespace v016::store::open {
namespace {

namespace schema = v016::registry::schema;

TEST(BuildDataStore, SqliteCreatesAMissingFile) {
  tw::testing::TempDir dir;
  schema::DataStore d;
  d.variant = schema::DataStore::kSqlite;
  d.sqlite.path = (dir / "new.db").string();
  auto store = build_data_store(d);
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ(store->kind(), StoreKind::Sqlite);
  EXPECT_TRUE(std::filesystem::exists(dir / "new.db"));
}

TEST(BuildDataStore, RefusalsAndMissingBackEnds) {
  struct Case {
    uint16_t variant;
    const char* error;
  } cases[] = {
      {schema::DataStore::kFoundationDb, "Binary was not compiled with the selected data store backend"},
      {schema::DataStore::kRocksDb, "the RocksDB data store back end is not yet available"},
      {schema::DataStore::kPostgreSql, "the PostgreSQL data store back end is not yet available"},
      {schema::DataStore::kMySql, "the MySQL data store back end is not yet available"},
  };
  for (const auto& c : cases) {
    schema::DataStore d;
    d.variant = c.variant;
    d.foundationDb.clusterFile = "/nowhere";
    auto store = build_data_store(d);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error(), c.error);
  }
}

}  // namespace
}  // namespace v016::store::open
