// SQL texts and small helpers shared by the SQL back ends of the version 1
// store. Each subspace is one table named by its letter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "v1/store/bytes.h"

namespace v1::store {

// The SQLite statement table: one row of 18 texts per subspace, rows in the
// order "abcdefghijklnopqrstvwxzmyu". Slots: 0 point read, 1 existence,
// 2 upsert, 3 insert key, 4 delete, 5 add-upsert, 6 add-update,
// 7 add-upsert returning, 8 range delete, 9 delete zero counters,
// 10 + v + 2d + 4f range reads (v values, d descending, f LIMIT 1).
class SqliteStatementTable {
 public:
  static constexpr std::size_t kSlots = 18;
  // Builds the 26 x 18 texts.
  static SqliteStatementTable build();
  // The row of a subspace letter. REQUIRES: a letter a..z.
  std::size_t row_of(uint8_t letter) const;
  const std::string& text(uint8_t letter, std::size_t slot) const { return rows_[row_of(letter)][slot]; }
  const std::array<std::array<std::string, kSlots>, 26>& rows() const { return rows_; }

  // The slot of a range read.
  static std::size_t range_slot(bool values, bool descending, bool first_only) {
    return 10 + (values ? 1 : 0) + (descending ? 2 : 0) + (first_only ? 4 : 0);
  }

 private:
  std::array<std::array<std::string, kSlots>, 26> rows_;
};

namespace mysql {

// "SELECT k[, v] FROM <t> WHERE (k >= ? AND k <= ?) OR ... ORDER BY k ASC".
// REQUIRES: ranges >= 1.
std::string multi_range_query(uint8_t table, std::size_t ranges, bool with_values);

}  // namespace mysql

namespace sql {

// Ranges ascending and disjoint, as (begin, end). Finds from `position` on
// the first range whose end is above `key`, stores its index in `position`
// and, when its begin is at most `key`, moves its begin to `key`.
bool advance_range_start(std::vector<std::pair<Bytes, Bytes>>& ranges, std::size_t& position, ByteView key);

}  // namespace sql

namespace postgres {

// Sorts entry indexes by their key bytes in `buffer`; an entry whose range
// does not lie inside the buffer counts as the empty key. Not stable.
void sort_read_keys(std::vector<std::size_t>& indexes, const Bytes& buffer,
                    const std::vector<std::pair<std::size_t, std::size_t>>& entries);

// The statement that reads `ranges` key ranges of `table` at once: range i
// (from 1) is "(k >= $2i-1 AND k <= $2i)", the ranges joined with " OR ",
// the rows in ascending key order.
std::string multi_range_query(uint8_t table, bool with_values, std::size_t ranges);

}  // namespace postgres
}  // namespace v1::store
