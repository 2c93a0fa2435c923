#include "v1/store/sql_texts.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/sql/sqlite_counter.h"
#include "v1/store/internal_error.h"
#include "v1/store/subspace.h"

namespace v1::store {

SqliteStatementTable SqliteStatementTable::build() {
  SqliteStatementTable t;
  for (std::size_t row = 0; row < kSubspaces.size(); ++row) {
    const char l = kSubspaces[row];
    auto& r = t.rows_[row];
    r[0] = fmt::format("SELECT v FROM {} WHERE k = ?", l);
    r[1] = fmt::format("SELECT 1 FROM {} WHERE k = ?", l);
    r[2] = fmt::format("INSERT INTO {} (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = excluded.v", l);
    r[3] = fmt::format("INSERT OR IGNORE INTO {} (k) VALUES (?)", l);
    r[4] = fmt::format("DELETE FROM {} WHERE k = ?", l);
    // Counter sums saturate at the 64-bit range instead of becoming REAL.
    r[5] = fmt::format(fmt::runtime(platform::sql::kSqliteCounterAdd), l);
    r[6] = fmt::format(fmt::runtime(platform::sql::kSqliteCounterUpdate), l);
    r[7] = fmt::format(fmt::runtime(platform::sql::kSqliteCounterAddReturning), l);
    r[8] = fmt::format("DELETE FROM {} WHERE k >= ? AND k < ?", l);
    r[9] = fmt::format("DELETE FROM {} WHERE v = 0", l);
    for (int f = 0; f < 2; ++f) {
      for (int d = 0; d < 2; ++d) {
        for (int v = 0; v < 2; ++v) {
          r[range_slot(v, d, f)] = fmt::format("SELECT {} FROM {} WHERE k >= ? AND k <= ? ORDER BY k {}{}",
                                               v ? "k, v" : "k", l, d ? "DESC" : "ASC", f ? " LIMIT 1" : "");
        }
      }
    }
  }
  return t;
}

std::size_t SqliteStatementTable::row_of(uint8_t letter) const {
  const auto pos = kSubspaces.find(static_cast<char>(letter));
  if (pos == std::string_view::npos) unreachable("unknown subspace letter");
  return pos;
}

namespace mysql {

std::string multi_range_query(uint8_t table, std::size_t ranges, bool with_values) {
  std::string out;
  out.reserve(40 + 24 * ranges);
  out += with_values ? "SELECT k, v FROM " : "SELECT k FROM ";
  out += static_cast<char>(table);
  out += " WHERE ";
  for (std::size_t i = 0; i < ranges; ++i) {
    if (i > 0) out += " OR ";
    out += "(k >= ? AND k <= ?)";
  }
  out += " ORDER BY k ASC";
  return out;
}

}  // namespace mysql

namespace sql {

bool advance_range_start(std::vector<std::pair<Bytes, Bytes>>& ranges, std::size_t& position, ByteView key) {
  auto first = ranges.begin() + static_cast<std::ptrdiff_t>(std::min(position, ranges.size()));
  auto it = std::partition_point(first, ranges.end(), [&](const auto& r) { return !key_less(key, r.second); });
  position = static_cast<std::size_t>(it - ranges.begin());
  if (it == ranges.end() || key_less(key, it->first)) return false;
  it->first.assign(key.begin(), key.end());
  return true;
}

}  // namespace sql

namespace postgres {

void sort_read_keys(std::vector<std::size_t>& indexes, const Bytes& buffer,
                    const std::vector<std::pair<std::size_t, std::size_t>>& entries) {
  auto key = [&](std::size_t i) -> ByteView {
    if (i >= entries.size()) return {};
    const auto [start, end] = entries[i];
    if (start > end || end > buffer.size()) return {};
    return ByteView(buffer).subspan(start, end - start);
  };
  std::sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) { return key_less(key(a), key(b)); });
}

std::string multi_range_query(uint8_t table, bool with_values, std::size_t ranges) {
  std::string out;
  out.reserve(40 + 28 * ranges);
  out += with_values ? "SELECT k, v FROM " : "SELECT k FROM ";
  out += static_cast<char>(table);
  out += " WHERE ";
  for (std::size_t i = 1; i <= ranges; ++i) {
    if (i > 1) out += " OR ";
    out += "(k >= $";
    out += std::to_string(2 * i - 1);
    out += " AND k <= $";
    out += std::to_string(2 * i);
    out += ')';
  }
  out += " ORDER BY k ASC";
  return out;
}

}  // namespace postgres
}  // namespace v1::store
