// Date-time texts of the registry: the lenient RFC 3339 reader of the JSON
// form and the fixed "YYYY-MM-DDThh:mm:ssZ" writer of the generic value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generic/registry/types/values.h"

namespace generic::registry::types {

// Seconds since 1970-01-01T00:00:00Z; nothing when the text does not read.
// Every number fills a fixed count of digit places from the left (a month
// written "2" reads as 20); "Z" and "z" are skipped anywhere; a fraction is
// read over; the scan must reach the seconds; years 1970 to 3000.
std::optional<UtcDateTime> parse_datetime(std::string_view text);

// The UTC text of `t`, year in at least four digits (modulo 65536).
std::string format_datetime(UtcDateTime t);

// The current time in whole seconds since the epoch (0 before the epoch):
// the time of reading that date-times defaulting to it take.
UtcDateTime now_seconds();

}  // namespace generic::registry::types
