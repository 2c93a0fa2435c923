// The statement texts of the version 0.16 SQLite back end. "{}" stands for
// the table letter, formatted in before the statement is looked up in the
// connection's statement cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sql/sqlite_counter.h"

#include "v016/store/bytes.h"

namespace v016::store::sqlite {

inline constexpr std::string_view kSelectExists = "SELECT 1 FROM {} WHERE k = ?";
inline constexpr std::string_view kSelectValue = "SELECT v FROM {} WHERE k = ?";
inline constexpr std::string_view kDeleteRange = "DELETE FROM {} WHERE k >= ? AND k < ?";
inline constexpr std::string_view kInsertOrReplace = "INSERT OR REPLACE INTO {} (k, v) VALUES (?, ?)";
// Counter sums saturate at the 64-bit range (platform/sql/sqlite_counter.h).
inline constexpr std::string_view kCounterAdd = platform::sql::kSqliteCounterAdd;
inline constexpr std::string_view kCounterSubtract = platform::sql::kSqliteCounterUpdate;
inline constexpr std::string_view kCounterAddReturning = platform::sql::kSqliteCounterAddReturning;
inline constexpr std::string_view kDeleteKey = "DELETE FROM {} WHERE k = ?";

inline constexpr std::string_view kTakeChangeId =
    "INSERT INTO n (k, v) VALUES (?, ?) ON CONFLICT(k) DO UPDATE SET v = v + excluded.v RETURNING v";
inline constexpr std::string_view kSetBitmapKey = "INSERT OR IGNORE INTO b (k) VALUES (?)";
inline constexpr std::string_view kSetIndexKey = "INSERT OR IGNORE INTO i (k) VALUES (?)";
inline constexpr std::string_view kDeleteIndexKey = "DELETE FROM i WHERE k = ?";
inline constexpr std::string_view kSetLog = "INSERT OR REPLACE INTO l (k, v) VALUES (?, ?)";

inline constexpr std::string_view kGetBlob = "SELECT v FROM t WHERE k = ?";
inline constexpr std::string_view kPutBlob = "INSERT OR REPLACE INTO t (k, v) VALUES (?, ?)";
inline constexpr std::string_view kDeleteBlob = "DELETE FROM t WHERE k = ?";

// `format` with its one "{}" replaced by the table letter. A letter outside
// a to z names no table and fails with "store.sqlite-error" before any SQL
// is built.
Result<std::string> table_sql(std::string_view format, uint8_t letter);

// The range scan's text: columns "k, v" or "k", the table, the order, and
// " LIMIT 1" with `first`, else " LIMIT {limit}" when a limit is given.
Result<std::string> scan_sql(uint8_t letter, bool values, bool ascending, bool first,
                             std::optional<std::size_t> limit);

}  // namespace v016::store::sqlite
