// Member numbers of the iCalendar properties the date-time, zone and
// recurrence code looks for (ICalendarProperty::id).
#pragma once

#include <cstdint>

namespace v1::quillet::property_id {

inline constexpr uint8_t kDtend = 20, kDue = 21, kDtstart = 22, kDuration = 23, kTzid = 26, kTzname = 27,
                         kTzoffsetfrom = 28, kTzoffsetto = 29, kRecurrenceId = 34, kUid = 37, kExdate = 38,
                         kRdate = 40, kRrule = 41;

}  // namespace v1::quillet::property_id
