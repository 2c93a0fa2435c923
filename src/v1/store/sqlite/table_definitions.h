// The tables of the SQL back ends of a version 1 store: one per subspace,
// named by its letter, in one of four classes with a column list per back
// end. SQLite creates all 26 tables; PostgreSQL and MySQL have no table for
// the subspaces m and z.
//
//   class        letters                        SQLite columns
//   value        a d e f g h j k l o p q r s u v w x y m z
//                                               k BLOB PRIMARY KEY, v BLOB NOT NULL
//   large value  c t                            as value
//   key only     b i                            k BLOB PRIMARY KEY
//   counter      n                              k BLOB PRIMARY KEY, v INTEGER NOT NULL DEFAULT 0
#pragma once

#include <cstdint>
#include <string>

namespace v1::store::sqlite {

enum class TableClass : uint8_t { Value, LargeValue, KeyOnly, Counter };
enum class SqlDialect : uint8_t { Sqlite, Postgres, Mysql };

TableClass table_class(uint8_t letter);

// Whether the back end has a table for the subspace (m and z only on SQLite).
bool has_table(SqlDialect dialect, uint8_t letter);

// The statement that creates the subspace's table when it is missing.
std::string create_table_statement(SqlDialect dialect, uint8_t letter);

}  // namespace v1::store::sqlite
