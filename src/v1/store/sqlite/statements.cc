#include "v1/store/sqlite/statements.h"

#include <fmt/format.h>

#include "v1/store/subspace.h"

namespace v1::store::sqlite {

StatementTable build_statements() {
  StatementTable table;
  for (std::size_t i = 0; i < kSubspaceCount; ++i) {
    const char t = kSubspaces[i];
    auto& s = table[i].text;
    s[kSelectValue] = fmt::format("SELECT v FROM {} WHERE k = ?", t);
    s[kSelectExists] = fmt::format("SELECT 1 FROM {} WHERE k = ?", t);
    s[kUpsert] = fmt::format("INSERT INTO {} (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = excluded.v", t);
    s[kInsertKey] = fmt::format("INSERT OR IGNORE INTO {} (k) VALUES (?)", t);
    s[kDeleteKey] = fmt::format("DELETE FROM {} WHERE k = ?", t);
    s[kAdd] = fmt::format("INSERT INTO {} (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = v + excluded.v", t);
    s[kSubtract] = fmt::format("UPDATE {} SET v = v + ? WHERE k = ?", t);
    s[kAddReturning] = fmt::format(
        "INSERT INTO {} (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = v + excluded.v RETURNING v", t);
    s[kDeleteRange] = fmt::format("DELETE FROM {} WHERE k >= ? AND k < ?", t);
    s[kDeleteZero] = fmt::format("DELETE FROM {} WHERE v = 0", t);
    for (int slot = kScanAscKeys; slot <= kFirstDescValues; ++slot) {
      const int n = slot - kScanAscKeys;
      s[slot] = fmt::format("SELECT {} FROM {} WHERE k >= ? AND k <= ? ORDER BY k {}{}", (n & 1) ? "k, v" : "k", t,
                            (n & 2) ? "DESC" : "ASC", (n & 4) ? " LIMIT 1" : "");
    }
  }
  return table;
}

std::optional<std::size_t> subspace_position(uint8_t letter) {
  const auto pos = kSubspaces.find(static_cast<char>(letter));
  if (pos == std::string_view::npos || letter == 0) return std::nullopt;
  return pos;
}

}  // namespace v1::store::sqlite
