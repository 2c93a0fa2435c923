// Private to the SQLite wrapper: the connection's raw handle and its cache of
// prepared statements, most recently used first.
#pragma once

#include <sqlite3.h>

#include <list>
#include <string>
#include <utility>

#include "state/state_error.h"

namespace state::sqlite {

struct ConnectionCore {
  sqlite3* db = nullptr;
  std::list<std::pair<std::string, sqlite3_stmt*>> cache;

  ~ConnectionCore();
  // Takes the statement for `sql` out of the cache, or nullptr.
  sqlite3_stmt* take(const std::string& sql);
  // Puts a statement back as the most recently used, evicting the oldest
  // beyond the cache size.
  void give_back(std::string sql, sqlite3_stmt* stmt);
  StateError error() const;
};

}  // namespace state::sqlite
