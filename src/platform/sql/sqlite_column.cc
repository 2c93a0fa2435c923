#include "platform/sql/sqlite_column.h"

#include <string_view>

namespace platform::sql {

bool holds_bytes(const SqliteStatement& stmt, int index) {
  const auto t = stmt.column_type(index);
  return t == SqliteStatement::Type::Blob || t == SqliteStatement::Type::Text;
}

std::string invalid_column_type(const SqliteStatement& stmt, int index) {
  std::string out = "Invalid column type ";
  out += type_name(stmt.column_type(index));
  out += " at index: ";
  out += std::to_string(index);
  out += ", name: ";
  out += stmt.column_name(index);
  return out;
}

}  // namespace platform::sql
