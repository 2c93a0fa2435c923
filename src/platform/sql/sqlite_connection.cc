#include "platform/sql/sqlite_connection.h"

#include <sqlite3.h>

namespace platform::sql {

std::expected<std::unique_ptr<SqliteConnection>, SqliteError> SqliteConnection::open(const std::string& name,
                                                                                      int flags,
                                                                                      std::size_t capacity) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    SqliteError e{rc, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    sqlite3_close_v2(db);
    return std::unexpected(std::move(e));
  }
  sqlite3_extended_result_codes(db, 1);
  return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, capacity == 0 ? 1 : capacity));
}

SqliteConnection::~SqliteConnection() {
  for (auto& entry : lru_) sqlite3_finalize(entry.second);
  sqlite3_close_v2(db_);
}

SqliteError SqliteConnection::error(int rc) const {
  // The connection's message describes the last failure; when it names a
  // different code (the failure came from elsewhere), fall back to the
  // code's generic text.
  const int last = sqlite3_extended_errcode(db_);
  if ((last & 0xFF) == (rc & 0xFF)) return SqliteError{last, sqlite3_errmsg(db_)};
  return SqliteError{rc, sqlite3_errstr(rc)};
}

std::expected<void, SqliteError> SqliteConnection::exec(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  SqliteError e{sqlite3_extended_errcode(db_), message != nullptr ? message : sqlite3_errstr(rc)};
  if ((e.code & 0xFF) != (rc & 0xFF)) e.code = rc;
  sqlite3_free(message);
  return std::unexpected(std::move(e));
}

std::expected<SqliteStatement, SqliteError> SqliteConnection::prepare_cached(std::string_view sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) {
    sqlite3_stmt* stmt = it->second->second;
    lru_.erase(it->second);
    cache_.erase(it);
    return SqliteStatement(this, stmt);
  }
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::unexpected(error(rc));
  }
  if (stmt == nullptr) return std::unexpected(SqliteError{SQLITE_MISUSE, std::string(kEmptyStatement)});
  return SqliteStatement(this, stmt);
}

void SqliteConnection::give_back(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  std::string text = sqlite3_sql(stmt);
  if (cache_.contains(text)) {
    // A second copy of a statement that was borrowed twice at once.
    sqlite3_finalize(stmt);
    return;
  }
  lru_.emplace_front(std::move(text), stmt);
  cache_.emplace(lru_.front().first, lru_.begin());
  while (lru_.size() > capacity_) {
    auto& oldest = lru_.back();
    cache_.erase(oldest.first);
    sqlite3_finalize(oldest.second);
    lru_.pop_back();
  }
}

bool SqliteConnection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

int64_t SqliteConnection::changes() const { return sqlite3_changes64(db_); }

int64_t SqliteConnection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace platform::sql
