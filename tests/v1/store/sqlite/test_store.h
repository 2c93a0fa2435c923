// Opening SQLite stores with their tables in a temporary directory, and
// writing rows behind the store's back, for the tests of the SQLite back end.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sql/sqlite_connection.h"
#include "support/temp_dir.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"

namespace v1::store::sqlite::testing {

inline SqliteSettings settings_for(const std::filesystem::path& path) {
  SqliteSettings s;
  s.path = path.string();
  s.pool_workers = 2;
  return s;
}

// A read-write store at `path` with its 26 tables.
inline std::shared_ptr<SqliteStore> open_with_tables(const std::filesystem::path& path) {
  auto store = SqliteStore::open(settings_for(path));
  EXPECT_TRUE(store) << (store ? "" : store.error());
  if (!store) return nullptr;
  auto tables = (*store)->create_tables();
  EXPECT_TRUE(tables) << (tables ? "" : tables.error().to_string());
  return *store;
}

// Runs `sql` on a connection of its own.
inline void exec_sql(const std::filesystem::path& path, const std::string& sql) {
  auto c = platform::sql::SqliteConnection::open(
      path.string(), platform::sql::SqliteConnection::kReadWrite | platform::sql::SqliteConnection::kCreate);
  ASSERT_TRUE(c) << c.error().text;
  auto r = (*c)->exec(sql);
  ASSERT_TRUE(r) << r.error().text;
}

}  // namespace v1::store::sqlite::testing
