// Repair of the JSON of stored trace values: the JSON writer shows a
// date-time as RFC 3339 text with a four-digit year, which cannot hold
// instants before 1970 or from 3001 on. Those become the exact count of
// seconds as a JSON integer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json/json.h"
#include "v1/registry/schema/trace.h"

namespace source_v1 {

// 3001-01-01T00:00:00Z in seconds.
inline constexpr uint64_t kTraceTextBound = 32535216000ull;

// Whether a date-time of `seconds` must be written as an integer: at or
// after 3001, or negative.
constexpr bool trace_seconds_need_integer(int64_t seconds) {
  return static_cast<uint64_t>(seconds) >= kTraceTextBound;
}

// Walks `typed` and its JSON `json` ({"@type", "value"}) side by side and
// replaces each out-of-range date-time's "value" text by its seconds.
// List items and event key values are found under their item ids in
// decimal (built in `scratch`); whatever does not match is left as it is.
void repair_trace_value_json(std::string& scratch, const v1::registry::schema::TraceValue& typed,
                             platform::json::Json& json);

}  // namespace source_v1
