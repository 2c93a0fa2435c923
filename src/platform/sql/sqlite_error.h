// SqliteError: a failed SQLite call, as the library reported it: the
// extended result code and the library's description of the failure. A
// failure of the file system underneath (an I/O error, a full disk, a file
// that cannot be opened or written) also names the database file and the
// operating system's cause, which the library's own text leaves out:
// "disk I/O error: /srv/v1.sqlite: File too large".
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

// Whether a failure with result code `code` comes from the file system
// underneath the database (SQLITE_IOERR, SQLITE_FULL, SQLITE_CANTOPEN,
// SQLITE_READONLY, SQLITE_PERM and their extended codes).
bool is_file_system_failure(int code);

// The library's `message` for a failure with result code `code`, followed
// for a file system failure by ": {file}" when `file` is not empty and
// ": {cause}" when `system_errno` is not 0 (the cause is the system's text
// for that error number).
std::string describe_sqlite_failure(int code, std::string_view message, std::string_view file, int system_errno);

}  // namespace platform::sql
