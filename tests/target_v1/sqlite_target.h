// SQLite version 1 targets for the adapter's tests: a database with its
// subspace tables, rows written behind the store's back, and the definition
// that names it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sql/sqlite_connection.h"
#include "support/sqlite_store.h"
#include "v1/registry/schema/data_store.h"
#include "v1/store/open/open_data_store.h"
#include "v1/store/registry/build.h"

namespace target_v1::test_support {

inline v1::registry::schema::DataStore sqlite_definition(const std::filesystem::path& path) {
  v1::registry::schema::DataStore d;
  d.variant = v1::registry::schema::DataStore::kSqlite;
  d.sqlite.path = path.string();
  d.sqlite.poolWorkers = 2;
  return d;
}

// A read-write store at `path` with its 26 subspace tables.
inline v1::store::Store store_with_tables(const std::filesystem::path& path) {
  auto store = v1::store::open_data_store(sqlite_definition(path));
  EXPECT_TRUE(store) << (store ? "" : store.error());
  if (!store) return {};
  auto tables = v1::store::create_tables(*store);
  EXPECT_TRUE(tables) << (tables ? "" : tables.error().to_string());
  return *store;
}

// SQL run behind the store's back.
using tw::testing::exec_sql;

// Stores row `key_hex` (with `value_hex` where the table has a value
// column) in table `table`.
inline void put_row(const std::filesystem::path& path, char table, const std::string& key_hex,
                    const std::string& value_hex = "00") {
  auto c = platform::sql::SqliteConnection::open(path.string(), platform::sql::SqliteConnection::kReadWrite);
  ASSERT_TRUE(c) << c.error().text;
  const std::string t(1, table);
  auto with_value = (*c)->exec("INSERT OR REPLACE INTO " + t + " (k, v) VALUES (x'" + key_hex + "', x'" + value_hex + "')");
  if (!with_value) {
    auto key_only = (*c)->exec("INSERT OR REPLACE INTO " + t + " (k) VALUES (x'" + key_hex + "')");
    ASSERT_TRUE(key_only) << key_only.error().text;
  }
}

}  // namespace target_v1::test_support
