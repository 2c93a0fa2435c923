// Column checks both versions' SQLite back ends make on a row before they
// read it: whether a column holds bytes, and the text that names a column
// of an unexpected type.
#pragma once

#include <string>

#include "platform/sql/sqlite_statement.h"

namespace platform::sql {

// Whether column `index` holds bytes (BLOB or TEXT).
bool holds_bytes(const SqliteStatement& stmt, int index);

// "Invalid column type {type} at index: {index}, name: {name}".
std::string invalid_column_type(const SqliteStatement& stmt, int index);

}  // namespace platform::sql
