// The iCalendar text writer's value forms, for callers that write single
// values through their own folding writer. The calendar itself is written
// by `ICalendar::write_to` (icalendar.h).
#pragma once

#include <optional>

#include "v1/quillet/icalendar.h"
#include "v1/quillet/writer.h"

namespace v1::quillet {

// The date-time form of a value type: DATE, DATE-TIME, TIME and UTC-OFFSET
// have one, every other type none.
std::optional<DateTimeForm> date_time_form(ICalendarValueType type);

// One value as it follows the colon of a content line; `effective` is the
// entry's value type (the last VALUE parameter, else the property's
// default), which selects the forms of date-times and texts.
bool write_icalendar_value(FoldedWriter& writer, const ICalendarValue& value, ICalendarValueType effective);

// The RECUR text: FREQ, UNTIL, COUNT, INTERVAL, the BY lists, WKST, RSCALE
// and SKIP, each only when set, in that order.
bool write_recurrence_rule(FoldedWriter& writer, const ICalendarRecurrenceRule& rule);

}  // namespace v1::quillet
