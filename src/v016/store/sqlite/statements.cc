#include "v016/store/sqlite/statements.h"

#include <fmt/format.h>

#include "v016/store/sqlite/errors.h"

namespace v016::store::sqlite {
namespace {

Result<std::string> table_of(uint8_t letter) {
  if (letter < 'a' || letter > 'z') return std::unexpected(sqlite_error(fmt::format("no such table: {:#04x}", letter)));
  return std::string(1, static_cast<char>(letter));
}

}  // namespace

Result<std::string> table_sql(std::string_view format, uint8_t letter) {
  auto table = table_of(letter);
  if (!table) return table;
  return fmt::format(fmt::runtime(format), *table);
}

Result<std::string> scan_sql(uint8_t letter, bool values, bool ascending, bool first, std::optional<std::size_t> limit) {
  auto table = table_of(letter);
  if (!table) return table;
  const std::string_view columns = values ? "k, v" : "k";
  const std::string_view order = ascending ? "ASC" : "DESC";
  if (first) return fmt::format("SELECT {} FROM {} WHERE k >= ? AND k <= ? ORDER BY k {} LIMIT 1", columns, *table, order);
  const std::string limit_clause = limit ? fmt::format(" LIMIT {}", *limit) : std::string();
  return fmt::format("SELECT {} FROM {} WHERE k >= ? AND k <= ? ORDER BY k {}{}", columns, *table, order, limit_clause);
}

}  // namespace v016::store::sqlite
