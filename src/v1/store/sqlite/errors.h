// The errors of the SQLite back end: "store.sqlite-error" with `reason`
// (the text of the failing layer), optionally with the `causedBy` location
// of the failing step, and the column type texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/sql/sqlite_error.h"
#include "platform/sql/sqlite_statement.h"
#include "v1/store/store_error.h"

namespace v1::store::sqlite {

Error sqlite_error(std::string reason);
inline Error sqlite_error(const platform::sql::SqliteError& e) { return sqlite_error(e.text); }
// With the location of the failing step.
Error sqlite_error_at(const platform::sql::SqliteError& e, std::string_view location);

// "Invalid column type {type} at index: {index}, name: {name}".
std::string invalid_column_type(const platform::sql::SqliteStatement& stmt, int index);

// Whether column `index` holds bytes (BLOB or TEXT).
bool holds_bytes(const platform::sql::SqliteStatement& stmt, int index);

}  // namespace v1::store::sqlite
