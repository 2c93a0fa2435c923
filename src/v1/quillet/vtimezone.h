// Generated VTIMEZONE components: a calendar that names zones in TZID
// parameters without defining them gets a VTIMEZONE for each zone the
// library knows, with STANDARD and DAYLIGHT observances taken from the zone
// data over the years the calendar's dates need, yearly repeating
// transitions folded into yearly rules. The current time comes from an
// injectable clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "v1/quillet/civil.h"
#include "v1/quillet/icalendar.h"

namespace v1::quillet {

// Unix seconds of the current time.
using UnixClock = std::function<int64_t()>;
// The system clock.
int64_t system_unix_seconds();

// Appends a VTIMEZONE for every TZID the calendar references but does not
// define, when the name resolves to a zone; lists each under the VCALENDAR
// root after its leading VTIMEZONE children. The clock is read only when a
// zone is missing.
void add_missing_timezones(ICalendar& calendar, const UnixClock& clock = system_unix_seconds);

namespace icalendar::timezone {

// One observance being built.
struct ZoneTransition {
  std::optional<std::string> name;
  std::optional<ICalendarRecurrenceRule> rule;
  int64_t start = 0;
  int32_t offset_from = 0;
  int32_t offset_to = 0;
  bool daylight = false;
  friend bool operator==(const ZoneTransition&, const ZoneTransition&) = default;
};

// Folds the transitions of a zone (the first one the state at the range
// start) into yearly rules: kinds swap when the daylight offset is the
// smaller; each run of yearly repeating transitions of one kind becomes a
// yearly rule on its first, ending with UNTIL unless it is the kind's last
// run and reaches the range end; a lone open-ended rule is paired with the
// other kind's last transition or closed. The folded transitions are
// dropped.
void fold_yearly_transitions(std::vector<ZoneTransition>& records, int64_t range_end);

// A STANDARD or DAYLIGHT component: DTSTART (the local time before the
// transition, floating), TZOFFSETFROM, TZOFFSETTO, then TZNAME and RRULE
// when present.
ICalendarComponent observance_component(ZoneTransition transition);

// The UTC civil time of Unix seconds; 0000-01-01T00:00:00 outside the
// supported instants.
CivilDateTime utc_date_time(int64_t seconds);
// Unix seconds of a civil time read as UTC; 0 outside the supported
// instants.
int64_t utc_timestamp(const CivilDateTime& value);
// An offset rounded to whole minutes, halves away from zero.
int32_t round_offset_to_minutes(int32_t offset);

}  // namespace icalendar::timezone
}  // namespace v1::quillet
