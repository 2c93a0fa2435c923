#include "v1/store/sqlite/table_definitions.h"

#include <string_view>

namespace v1::store::sqlite {
namespace {

std::string_view columns(SqlDialect dialect, TableClass cls) {
  switch (dialect) {
    case SqlDialect::Sqlite:
      switch (cls) {
        case TableClass::Value:
        case TableClass::LargeValue: return "k BLOB PRIMARY KEY, v BLOB NOT NULL";
        case TableClass::KeyOnly: return "k BLOB PRIMARY KEY";
        case TableClass::Counter: return "k BLOB PRIMARY KEY, v INTEGER NOT NULL DEFAULT 0";
      }
      break;
    case SqlDialect::Postgres:
      switch (cls) {
        case TableClass::Value:
        case TableClass::LargeValue: return "k BYTEA PRIMARY KEY, v BYTEA NOT NULL";
        case TableClass::KeyOnly: return "k BYTEA PRIMARY KEY";
        case TableClass::Counter: return "k BYTEA PRIMARY KEY, v BIGINT NOT NULL DEFAULT 0";
      }
      break;
    case SqlDialect::Mysql:
      switch (cls) {
        case TableClass::Value: return "k VARBINARY(255) NOT NULL, v MEDIUMBLOB NOT NULL, PRIMARY KEY (k)";
        case TableClass::LargeValue: return "k VARBINARY(255) NOT NULL, v LONGBLOB NOT NULL, PRIMARY KEY (k)";
        case TableClass::KeyOnly: return "k VARBINARY(767) NOT NULL, PRIMARY KEY (k)";
        case TableClass::Counter: return "k VARBINARY(255) NOT NULL, v BIGINT NOT NULL DEFAULT 0, PRIMARY KEY (k)";
      }
      break;
  }
  return {};
}

std::string_view suffix(SqlDialect dialect, TableClass cls) {
  switch (dialect) {
    case SqlDialect::Sqlite: return "";
    case SqlDialect::Postgres:
      if (cls == TableClass::KeyOnly) return "";
      return cls == TableClass::Counter ? " WITH (fillfactor = 60)" : " WITH (fillfactor = 85)";
    case SqlDialect::Mysql: return " ENGINE=InnoDB";
  }
  return {};
}

}  // namespace

TableClass table_class(uint8_t letter) {
  switch (letter) {
    case 'c':
    case 't': return TableClass::LargeValue;
    case 'b':
    case 'i': return TableClass::KeyOnly;
    case 'n': return TableClass::Counter;
    default: return TableClass::Value;
  }
}

bool has_table(SqlDialect dialect, uint8_t letter) {
  return dialect == SqlDialect::Sqlite || (letter != 'm' && letter != 'z');
}

std::string create_table_statement(SqlDialect dialect, uint8_t letter) {
  const TableClass cls = table_class(letter);
  std::string out = "CREATE TABLE IF NOT EXISTS ";
  out.push_back(static_cast<char>(letter));
  out += " (";
  out += columns(dialect, cls);
  out += ")";
  out += suffix(dialect, cls);
  return out;
}

}  // namespace v1::store::sqlite
