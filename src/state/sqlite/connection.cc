#include "state/sqlite/connection.h"

#include "state/sqlite/connection_core.h"

namespace state::sqlite {

ConnectionCore::~ConnectionCore() {
  for (auto& [sql, stmt] : cache) sqlite3_finalize(stmt);
  cache.clear();
  if (db != nullptr) sqlite3_close_v2(db);
}

sqlite3_stmt* ConnectionCore::take(const std::string& sql) {
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == sql) {
      sqlite3_stmt* stmt = it->second;
      cache.erase(it);
      return stmt;
    }
  }
  return nullptr;
}

void ConnectionCore::give_back(std::string sql, sqlite3_stmt* stmt) {
  cache.emplace_front(std::move(sql), stmt);
  while (cache.size() > STATEMENT_CACHE_SIZE) {
    sqlite3_finalize(cache.back().second);
    cache.pop_back();
  }
}

StateError ConnectionCore::error() const {
  if (db == nullptr) return StateError::sqlite("out of memory");
  return StateError::sqlite(sqlite3_errmsg(db));
}

Connection::Connection(std::unique_ptr<ConnectionCore> core) : core_(std::move(core)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

Result<Connection> Connection::open(const std::string& filename, int flags) {
  auto core = std::make_unique<ConnectionCore>();
  int rc = sqlite3_open_v2(filename.c_str(), &core->db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = core->db != nullptr ? sqlite3_errmsg(core->db) : sqlite3_errstr(rc);
    return std::unexpected(StateError::sqlite(std::move(text)));
  }
  sqlite3_extended_result_codes(core->db, 1);
  sqlite3_busy_timeout(core->db, 5000);
  return Connection(std::move(core));
}

Result<void> Connection::exec(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(core_->db, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string error = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return std::unexpected(StateError::sqlite(std::move(error)));
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  std::string text(sql);
  sqlite3_stmt* stmt = core_->take(text);
  if (stmt == nullptr) {
    int rc = sqlite3_prepare_v3(core_->db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(core_->error());
    if (stmt == nullptr) return std::unexpected(StateError::sqlite("empty statement: " + text));
  }
  return Statement(stmt, core_.get(), std::move(text));
}

int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(core_->db); }

int64_t Connection::changes() const { return sqlite3_changes64(core_->db); }

sqlite3* Connection::raw() const { return core_->db; }

StateError Connection::last_error() const { return core_->error(); }

}  // namespace state::sqlite
