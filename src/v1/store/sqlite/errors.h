// The errors of the SQLite back end: "store.sqlite-error" with `reason`
// (the text of the failing layer), optionally with the `causedBy` location
// of the failing step, and the column type texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/sql/sqlite_column.h"
#include "platform/sql/sqlite_error.h"
#include "platform/sql/sqlite_statement.h"
#include "v1/store/store_error.h"

namespace v1::store::sqlite {

Error sqlite_error(std::string reason);
inline Error sqlite_error(const platform::sql::SqliteError& e) { return sqlite_error(e.text); }
// With the location of the failing step.
Error sqlite_error_at(const platform::sql::SqliteError& e, std::string_view location);

// The column checks shared with the version 0.16 back end.
using platform::sql::holds_bytes;
using platform::sql::invalid_column_type;

}  // namespace v1::store::sqlite
