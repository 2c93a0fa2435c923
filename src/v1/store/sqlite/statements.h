// The SQL texts of an SQLite data store: 18 per subspace table, formatted
// once when the store opens with the subspace letter as the table name, and
// kept in the order of the letters "abcdefghijklnopqrstvwxzmyu".
//
//   0  SELECT v FROM {} WHERE k = ?
//   1  SELECT 1 FROM {} WHERE k = ?
//   2  INSERT INTO {} (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = excluded.v
//   3  INSERT OR IGNORE INTO {} (k) VALUES (?)
//   4  DELETE FROM {} WHERE k = ?
//   5  INSERT INTO {} (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = v + excluded.v
//   6  UPDATE {} SET v = v + ? WHERE k = ?
//   7  INSERT INTO {} (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = v + excluded.v RETURNING v
//   8  DELETE FROM {} WHERE k >= ? AND k < ?
//   9  DELETE FROM {} WHERE v = 0
//  10..17  SELECT <k | k, v> FROM {} WHERE k >= ? AND k <= ? ORDER BY k <ASC | DESC>[ LIMIT 1]
//          10 + (1 with values) + (2 descending) + (4 first row only)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace v1::store::sqlite {

enum Statement : uint8_t {
  kSelectValue = 0,
  kSelectExists = 1,
  kUpsert = 2,
  kInsertKey = 3,
  kDeleteKey = 4,
  kAdd = 5,
  kSubtract = 6,
  kAddReturning = 7,
  kDeleteRange = 8,
  kDeleteZero = 9,
  kScanAscKeys = 10,
  kScanAscValues = 11,
  kScanDescKeys = 12,
  kScanDescValues = 13,
  kFirstAscKeys = 14,
  kFirstAscValues = 15,
  kFirstDescKeys = 16,
  kFirstDescValues = 17,
};
inline constexpr std::size_t kStatementCount = 18;
inline constexpr std::size_t kSubspaceCount = 26;

struct SubspaceStatements {
  std::array<std::string, kStatementCount> text;
  const std::string& operator[](Statement s) const { return text[s]; }
};

using StatementTable = std::array<SubspaceStatements, kSubspaceCount>;

StatementTable build_statements();

// The position of a subspace letter in "abcdefghijklnopqrstvwxzmyu"; none for
// any other byte.
std::optional<std::size_t> subspace_position(uint8_t letter);

// The scan slot for a direction, the values flag and a first-row-only scan.
inline Statement scan_statement(bool values, bool ascending, bool first) {
  return static_cast<Statement>(kScanAscKeys + (values ? 1 : 0) + (ascending ? 0 : 2) + (first ? 4 : 0));
}

}  // namespace v1::store::sqlite
