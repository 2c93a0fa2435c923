// SQLite stores of either server version for tests: settings, a read-write
// store with its tables in a file, SQL run behind the store's back, and the
// fixture of a store in a temporary directory. `Backend` is a version's
// SqliteStore (v016::store::sqlite::SqliteStore, v1::store::sqlite::SqliteStore).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/sql/sqlite_connection.h"
#include "support/temp_dir.h"

namespace tw::testing {

namespace detail {
template <class Result, class Settings>
Settings settings_argument(Result (*)(const Settings&));
}  // namespace detail

// The settings type a version's SqliteStore::open takes.
template <class Backend>
using SqliteSettingsOf = decltype(detail::settings_argument(&Backend::open));

// Settings for a store at `path`: two workers and at most four connections.
template <class Backend>
SqliteSettingsOf<Backend> sqlite_settings(const std::filesystem::path& path) {
  SqliteSettingsOf<Backend> s;
  s.path = path.string();
  s.pool_workers = 2;
  s.pool_max_connections = 4;
  return s;
}

// A read-write store at `path` with all its tables; null (and a failed
// expectation) when it does not open.
template <class Backend>
std::shared_ptr<Backend> open_sqlite_with_tables(const std::filesystem::path& path) {
  auto store = Backend::open(sqlite_settings<Backend>(path));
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

// A store with its tables in a fresh directory, `backend` as opened and
// `store` over it, and SQL on the same file behind their back.
template <class Backend, class Store>
class SqliteStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::shared_ptr<Backend> backend = open_sqlite_with_tables<Backend>(dir / "s.db");
  Store store{backend};

  void sql(const std::string& text) { exec_sql(dir / "s.db", text); }
};

}  // namespace tw::testing
