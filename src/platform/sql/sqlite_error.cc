#include "platform/sql/sqlite_error.h"

#include <sqlite3.h>

#include <system_error>

namespace platform::sql {

bool SqliteError::busy_or_locked() const { return primary() == SQLITE_BUSY || primary() == SQLITE_LOCKED; }

bool is_file_system_failure(int code) {
  switch (code & 0xFF) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return true;
    default:
      return false;
  }
}

std::string describe_sqlite_failure(int code, std::string_view message, std::string_view file, int system_errno) {
  std::string text(message);
  if (!is_file_system_failure(code)) return text;
  if (!file.empty()) {
    text += ": ";
    text += file;
  }
  if (system_errno != 0) {
    text += ": ";
    text += std::error_code(system_errno, std::generic_category()).message();
  }
  return text;
}

}  // namespace platform::sql
