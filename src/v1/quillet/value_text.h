// Read-only services on the calendar model: the plain text of a property or
// parameter value, the TZID of an entry, the UID and the first entry of a
// property in a component, entry identifiers (the JSID parameter or a
// name-based UUID of the value), and the copying of VTIMEZONE components
// from one calendar into another. The text form of a duration is
// ICalendarDuration::write_to (generic/calendar/duration.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v1/quillet/icalendar.h"

namespace v1::quillet {

// The text of a value: a text, a URI's text (inline data: its media type),
// or a keyword as listed; none for the other kinds.
std::optional<std::string_view> value_text(const ICalendarValue& value);
// The text of a parameter value: text, "TRUE"/"FALSE", URI as for property
// values, keywords, value type names and link relation names; none for
// integers, durations and null.
std::optional<std::string_view> parameter_text(const ICalendarParameterValue& value);
// The first TZID parameter of the entry that has a text.
std::optional<std::string_view> entry_tzid(const ICalendarEntry& entry);
// The text of the first value of the component's first UID entry.
std::optional<std::string_view> component_uid(const ICalendarComponent& component);
// The first entry of the property: a known property by member, an unknown
// one by its text (bytes and case).
const ICalendarEntry* find_entry(const ICalendarComponent& component, const ICalendarProperty& property);

// The name-based UUID (version 5, SHA-1) of `name` in this library's
// namespace, as 36 lowercase characters.
std::string name_uuid(std::string_view name);
// A stable identifier of an entry: its first JSID parameter's text (borrowed)
// or the UUID of its first value's text, URI or "data:" rendering (owned);
// none for other value kinds or without value.
std::optional<std::variant<std::string_view, std::string>> entry_identifier(const ICalendarEntry& entry);

// Appends copies of the VTIMEZONE components of `source` that have a
// STANDARD or DAYLIGHT child (with their valid children, without
// grandchildren) to `target` and lists them under its VCALENDAR root;
// nothing when `target` has no VCALENDAR first.
void copy_timezones(ICalendar& target, const std::vector<ICalendarComponent>& source);

}  // namespace v1::quillet
