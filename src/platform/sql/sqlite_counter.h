// The counter statements of both versions' SQLite back ends, with the table
// name left as "{}". SQLite turns an INTEGER sum that passes the 64-bit range
// into a REAL, which would change the counter's type for good; these sums
// saturate at the range's ends instead, as the other back ends do. Each
// bound is compared before adding, so no step overflows.
//
//   add         key ?1, amount ?2; creates the counter with the amount
//   add+return  the same, answering the new value
//   update      amount ?1, key ?2; a missing counter stays missing
#pragma once

#include <string_view>

namespace platform::sql {

inline constexpr std::string_view kSqliteCounterAdd =
    "INSERT INTO {} (k, v) VALUES (?1, ?2) ON CONFLICT(k) DO UPDATE SET v = "
    "CASE WHEN excluded.v > 0 AND v > 9223372036854775807 - excluded.v THEN 9223372036854775807 "
    "WHEN excluded.v < 0 AND v < -9223372036854775807 - 1 - excluded.v THEN -9223372036854775807 - 1 "
    "ELSE v + excluded.v END";

inline constexpr std::string_view kSqliteCounterAddReturning =
    "INSERT INTO {} (k, v) VALUES (?1, ?2) ON CONFLICT(k) DO UPDATE SET v = "
    "CASE WHEN excluded.v > 0 AND v > 9223372036854775807 - excluded.v THEN 9223372036854775807 "
    "WHEN excluded.v < 0 AND v < -9223372036854775807 - 1 - excluded.v THEN -9223372036854775807 - 1 "
    "ELSE v + excluded.v END RETURNING v";

inline constexpr std::string_view kSqliteCounterUpdate =
    "UPDATE {} SET v = "
    "CASE WHEN ?1 > 0 AND v > 9223372036854775807 - ?1 THEN 9223372036854775807 "
    "WHEN ?1 < 0 AND v < -9223372036854775807 - 1 - ?1 THEN -9223372036854775807 - 1 "
    "ELSE v + ?1 END WHERE k = ?2";

}  // namespace platform::sql
