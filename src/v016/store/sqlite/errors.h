// The errors of the version 0.16 SQLite back end: "store.sqlite-error" with
// `reason` (the text of the failing layer), optionally followed by the
// `causedBy` location of the failing step.
#pragma once

#include <string>
#include <string_view>

#include "platform/sql/sqlite_error.h"
#include "v016/store/bytes.h"

namespace v016::store::sqlite {

Error sqlite_error(std::string reason);
inline Error sqlite_error(const platform::sql::SqliteError& e) { return sqlite_error(e.text); }
// With the location of the failing step. REQUIRES: `location` is a fixed text.
Error sqlite_error_at(std::string reason, std::string_view location);
inline Error sqlite_error_at(const platform::sql::SqliteError& e, std::string_view location) {
  return sqlite_error_at(e.text, location);
}

// The reason of a row column that holds neither a BLOB nor a TEXT where the
// scan reads bytes.
inline constexpr std::string_view kInvalidType = "Invalid type";

}  // namespace v016::store::sqlite
