// Names of the slots of the SQLite statement table (v1/store/sql_texts.h)
// that the SQLite back end runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "v1/store/sql_texts.h"
#include "v1/store/subspace.h"

namespace v1::store::sqlite {

enum Statement : uint8_t {
  kSelectValue = 0,   // SELECT v FROM {} WHERE k = ?
  kSelectExists = 1,  // SELECT 1 FROM {} WHERE k = ?
  kUpsert = 2,        // INSERT ... ON CONFLICT(k) DO UPDATE SET v = excluded.v
  kInsertKey = 3,     // INSERT OR IGNORE INTO {} (k) VALUES (?)
  kDeleteKey = 4,     // DELETE FROM {} WHERE k = ?
  kAdd = 5,           // INSERT ... ON CONFLICT(k) DO UPDATE SET v = v + excluded.v, saturating
  kSubtract = 6,      // UPDATE {} SET v = v + ? WHERE k = ?, saturating
  kAddReturning = 7,  // as kAdd, RETURNING v
  kDeleteRange = 8,   // DELETE FROM {} WHERE k >= ? AND k < ?
};

// Whether `letter` names one of the 26 subspace tables.
inline bool has_subspace_table(uint8_t letter) {
  return letter != 0 && kSubspaces.find(static_cast<char>(letter)) != std::string_view::npos;
}

// The range read for the values flag, the direction and a first-row-only scan.
inline std::size_t scan_statement(bool values, bool ascending, bool first) {
  return SqliteStatementTable::range_slot(values, !ascending, first);
}

}  // namespace v1::store::sqlite
