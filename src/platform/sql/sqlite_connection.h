// SqliteConnection: one open SQLite database connection with a cache of
// prepared statements keyed by their SQL text (least recently used evicted
// beyond its capacity). Extended result codes are on.
//
// REQUIRES: used by one thread at a time (connections are opened without
// SQLite's own mutex); statements borrowed from the cache are given back
// before the connection is destroyed.
#pragma once

#include <cstddef>
#include <expected>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/sql/sqlite_error.h"
#include "platform/sql/sqlite_statement.h"

struct sqlite3;

namespace platform::sql {

class SqliteConnection {
 public:
  // Opening flags (SQLite's values, combined with |).
  static constexpr int kReadOnly = 0x00000001;
  static constexpr int kReadWrite = 0x00000002;
  static constexpr int kCreate = 0x00000004;
  static constexpr int kUri = 0x00000040;
  static constexpr int kNoMutex = 0x00008000;

  static constexpr std::size_t kDefaultCacheCapacity = 64;

  // Opens `name` (a path, or a "file:" URI with kUri) with `flags`.
  static std::expected<std::unique_ptr<SqliteConnection>, SqliteError> open(
      const std::string& name, int flags, std::size_t cache_capacity = kDefaultCacheCapacity);

  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection();

  // Runs one or more statements separated by ';', reading nothing back.
  std::expected<void, SqliteError> exec(const std::string& sql);

  // The cached statement for `sql`, prepared now when not cached.
  std::expected<SqliteStatement, SqliteError> prepare_cached(std::string_view sql);

  // Whether a transaction is open (sqlite3_get_autocommit is 0).
  bool in_transaction() const;
  // Rows changed by the last finished INSERT, UPDATE or DELETE.
  int64_t changes() const;
  // The rowid of the most recent successful INSERT on this connection.
  int64_t last_insert_rowid() const;
  // The statements held by the cache right now.
  std::size_t cached_statements() const { return cache_.size(); }

  // The error of the last failed call on this connection with result `rc`.
  SqliteError error(int rc) const;

  // The raw handle, for hooks and settings this wrapper does not cover
  // (trace and commit hooks, the busy time-out).
  sqlite3* handle() const { return db_; }

 private:
  friend class SqliteStatement;
  explicit SqliteConnection(sqlite3* db, std::size_t capacity) : db_(db), capacity_(capacity) {}
  void give_back(sqlite3_stmt* stmt);

  sqlite3* db_ = nullptr;
  std::size_t capacity_ = kDefaultCacheCapacity;
  // Idle statements, most recently used first, with an index by text.
  std::list<std::pair<std::string, sqlite3_stmt*>> lru_;
  std::unordered_map<std::string_view, std::list<std::pair<std::string, sqlite3_stmt*>>::iterator> cache_;
};

}  // namespace platform::sql
