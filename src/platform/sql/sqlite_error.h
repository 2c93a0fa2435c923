// SqliteError: a failed SQLite call, as the library reported it: the
// extended result code and the library's description of the failure.
#pragma once

#include <string>
#include <string_view>

namespace platform::sql {

// The text of the error (SQLITE_MISUSE) for an SQL text that holds no
// statement (SQLite prepares it to no statement and reports no error).
inline constexpr std::string_view kEmptyStatement = "empty statement";

struct SqliteError {
  int code = 0;       // extended result code
  std::string text;   // sqlite3_errmsg of the connection, or sqlite3_errstr

  // The primary result code (the low eight bits).
  int primary() const { return code & 0xFF; }
  // SQLITE_BUSY or SQLITE_LOCKED, judged by the primary code.
  bool busy_or_locked() const;
};

}  // namespace platform::sql
