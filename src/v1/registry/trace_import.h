// The import form of delivery traces: the lenient reader that turns the JSON
// value of one telemetry span record into the trace events the migration
// writes into the version 1 store. It differs from the registry's own JSON
// form: timestamps and date-time values may be integer seconds, a position
// given twice keeps both entries, an entry that is not an object takes the
// defaults, and an absent list is empty.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "platform/json/json_fwd.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema/trace.h"

namespace v1::registry {

// "invalid integer key: <name>".
ReadError invalid_integer_key(std::string_view name);

// The events of one span record, with their positions, ascending by position
// (equal positions keep the byte order of their member names). A record that
// is no object, or has no "events", gives none. The first error ends the
// read: no event of the record is returned.
std::expected<std::vector<types::Item<schema::TraceEvent>>, ReadError> read_trace_events(
    const platform::json::Json& record);

// The member `member` of `object` as a date-time: integer seconds or an
// RFC 3339 text; the current time when `object` is no object or lacks it.
std::expected<types::UTCDateTime, ReadError> read_trace_timestamp(const platform::json::Json& object,
                                                                  std::string_view member);

// A pair list in the import form; null stands for an absent member.
std::expected<std::vector<types::Item<schema::TraceKeyValue>>, ReadError> read_trace_key_values(
    const platform::json::Json* member);

// One trace value in the import form: List, Event and UTCDateTime by the
// import rules, anything else by the registry's reader.
std::expected<schema::TraceValue, ReadError> read_trace_value_import(const platform::json::Json& value);

}  // namespace v1::registry
