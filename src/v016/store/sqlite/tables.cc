#include "v016/store/sqlite/tables.h"

#include <string>

namespace v016::store::sqlite {
namespace {

constexpr std::string_view kKeyOnly = "ib";
constexpr std::string_view kCounters = "nuy";

std::string spaces(std::size_t n) { return std::string(n, ' '); }

}  // namespace

bool has_table(uint8_t letter) { return letter != 0 && kTables.find(static_cast<char>(letter)) != std::string_view::npos; }

std::string create_table_statement(uint8_t letter) {
  std::string sql = "CREATE TABLE IF NOT EXISTS ";
  sql.push_back(static_cast<char>(letter));
  sql += " (\n";
  if (kKeyOnly.find(static_cast<char>(letter)) != std::string_view::npos) {
    sql += spaces(24) + "k BLOB PRIMARY KEY\n" + spaces(16) + ")";
  } else if (kCounters.find(static_cast<char>(letter)) != std::string_view::npos) {
    sql += spaces(20) + "k BLOB PRIMARY KEY,\n" + spaces(20) + "v INTEGER NOT NULL DEFAULT 0\n" + spaces(16) + ")";
  } else {
    sql += spaces(24) + "k BLOB PRIMARY KEY,\n" + spaces(24) + "v BLOB NOT NULL\n" + spaces(20) + ")";
  }
  return sql;
}

}  // namespace v016::store::sqlite
