// A SQLite connection of the state database: the shared SQLite connection
// (platform/sql) with what the state database adds to it: a cache of 16
// prepared statements (least recently used evicted first), a busy time-out
// of 5000 ms from the moment it is opened, and errors as StateError of kind
// Sqlite carrying SQLite's message. Not thread-safe: it is opened in
// no-mutex mode and used by one thread at a time (the opener, then the
// writer thread).
//
// REQUIRES: used by one thread at a time; every Statement taken from it is
// destroyed before it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sql/sqlite_connection.h"
#include "state/sqlite/result.h"
#include "state/sqlite/statement.h"

struct sqlite3;

namespace state::sqlite {

inline constexpr std::size_t STATEMENT_CACHE_SIZE = 16;

class Connection {
 public:
  // Opens `filename` (a path, or a URI when `flags` allow it) with
  // sqlite3_open_v2 and `flags`, with extended result codes on and the busy
  // time-out set to 5000 ms.
  static Result<Connection> open(const std::string& filename, int flags);

  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  ~Connection();

  // Runs a text of one or more statements (no parameters, rows ignored).
  Result<void> exec(std::string_view sql);

  // A prepared statement from the cache; it goes back to the cache, reset
  // and with its bindings cleared, when the returned object is destroyed.
  Result<Statement> prepare(std::string_view sql);

  int64_t last_insert_rowid() const;
  // Rows changed by the most recent INSERT, UPDATE or DELETE.
  int64_t changes() const;

  // The raw handle, for tests and for pragmas the wrapper does not cover.
  sqlite3* raw() const;

  // The error of the most recent failed call, as a StateError.
  StateError last_error() const;

 private:
  explicit Connection(std::unique_ptr<platform::sql::SqliteConnection> conn);
  std::unique_ptr<platform::sql::SqliteConnection> conn_;
};

}  // namespace state::sqlite
