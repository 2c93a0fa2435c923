#include "v1/store/sqlite/errors.h"

#include <fmt/format.h>

#include "v1/trc/store_errors.h"

namespace v1::store::sqlite {

using platform::sql::SqliteStatement;

Error sqlite_error(std::string reason) { return trc::sqlite_error_into_trc(std::move(reason)); }

Error sqlite_error_at(const platform::sql::SqliteError& e, std::string_view location) {
  return sqlite_error(e.text).caused_by(location);
}

std::string invalid_column_type(const SqliteStatement& stmt, int index) {
  return fmt::format("Invalid column type {} at index: {}, name: {}", platform::sql::type_name(stmt.column_type(index)),
                     index, stmt.column_name(index));
}

bool holds_bytes(const SqliteStatement& stmt, int index) {
  const auto t = stmt.column_type(index);
  return t == SqliteStatement::Type::Blob || t == SqliteStatement::Type::Text;
}

}  // namespace v1::store::sqlite
