// The tables of a version 0.16 SQLite store: one per subspace, named by its
// letter, created in this order:
//
//   value     a f j w k m p s g e q h r l t o x z d   k BLOB PRIMARY KEY,
//                                                     v BLOB NOT NULL
//   key only  i b                                     k BLOB PRIMARY KEY
//   counter   n u y                                   k BLOB PRIMARY KEY,
//                                                     v INTEGER NOT NULL DEFAULT 0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace v016::store::sqlite {

// The 24 table letters in order of creation.
inline constexpr std::string_view kTables = "afjwkmpsgeqhrltoxzdibnuy";

// Whether `letter` names one of the 24 tables.
bool has_table(uint8_t letter);

// "CREATE TABLE IF NOT EXISTS {letter} (...)" with the columns of the
// letter's kind, laid out over several indented lines.
// REQUIRES: has_table(letter).
std::string create_table_statement(uint8_t letter);

}  // namespace v016::store::sqlite
