#include "state/sqlite/connection.h"

#include <sqlite3.h>

namespace state::sqlite {

using platform::sql::SqliteConnection;

Connection::Connection(std::unique_ptr<SqliteConnection> conn) : conn_(std::move(conn)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

Result<Connection> Connection::open(const std::string& filename, int flags) {
  auto conn = SqliteConnection::open(filename, flags, STATEMENT_CACHE_SIZE);
  if (!conn) return std::unexpected(StateError::sqlite(std::move(conn.error().text)));
  sqlite3_busy_timeout((*conn)->handle(), 5000);
  return Connection(std::move(*conn));
}

Result<void> Connection::exec(std::string_view sql) {
  auto r = conn_->exec(std::string(sql));
  if (!r) return std::unexpected(StateError::sqlite(std::move(r.error().text)));
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  auto stmt = conn_->prepare_cached(sql);
  if (!stmt) {
    if (stmt.error().code == SQLITE_MISUSE && stmt.error().text == platform::sql::kEmptyStatement) {
      return std::unexpected(StateError::sqlite("empty statement: " + std::string(sql)));
    }
    return std::unexpected(StateError::sqlite(std::move(stmt.error().text)));
  }
  return Statement(std::move(*stmt));
}

int64_t Connection::last_insert_rowid() const { return conn_->last_insert_rowid(); }

int64_t Connection::changes() const { return conn_->changes(); }

sqlite3* Connection::raw() const { return conn_->handle(); }

StateError Connection::last_error() const {
  return StateError::sqlite(conn_->error(sqlite3_extended_errcode(conn_->handle())).text);
}

}  // namespace state::sqlite
