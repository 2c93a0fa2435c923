// A SQLite connection of the state database with its cache of prepared
// statements (16, least recently used evicted first). Not thread-safe: it is
// opened in no-mutex mode and used by one thread at a time (the opener, then
// the writer thread).
//
// Errors come back as StateError of kind Sqlite carrying SQLite's message.
//
// REQUIRES: used by one thread at a time; every Statement taken from it is
// destroyed before it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "state/sqlite/result.h"
#include "state/sqlite/statement.h"

struct sqlite3;

namespace state::sqlite {

inline constexpr std::size_t STATEMENT_CACHE_SIZE = 16;

class Connection {
 public:
  // Opens `filename` (a path, or a URI when `flags` allow it) with
  // sqlite3_open_v2 and `flags`, then turns on extended result codes and sets
  // the busy time-out to 5000 ms.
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
  explicit Connection(std::unique_ptr<ConnectionCore> core);
  std::unique_ptr<ConnectionCore> core_;
};

}  // namespace state::sqlite
