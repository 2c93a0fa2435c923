// Calendar texts the version 0.16 library cannot parse on their own (an
// event body, a calendar's custom time zone), wrapped into a whole calendar
// object first.
#pragma once

#include <optional>
#include <string_view>

#include "v016/quillet/icalendar.h"

namespace target_v016::calendar {

// The wrappers the writers use.
inline constexpr std::string_view kEventHead = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
inline constexpr std::string_view kEventTail = "END:VEVENT\r\nEND:VCALENDAR\r\n";
inline constexpr std::string_view kCalendarHead = "BEGIN:VCALENDAR\r\n";
inline constexpr std::string_view kCalendarTail = "END:VCALENDAR\r\n";
// The report text when a calendar's custom time zone gives none.
inline constexpr std::string_view kCustomTimeZoneDoesNotParse =
    "custom time zone does not parse in v0.16, the default time zone applies";

// The calendar object of head + body + tail, or none when the text is not one.
std::optional<v016::quillet::ICalendar> parse_wrapped(std::string_view head, std::string_view body,
                                                      std::string_view tail);

}  // namespace target_v016::calendar
