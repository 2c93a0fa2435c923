// An iCalendar period: a start and either an end or a duration, read the
// same way by both library versions.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "generic/calendar/duration.h"
#include "generic/calendar/partial_date_time.h"

namespace generic::calendar {

struct ICalendarPeriod {
  PartialDateTime start;
  std::variant<PartialDateTime, ICalendarDuration> end;
  friend bool operator==(const ICalendarPeriod&, const ICalendarPeriod&) = default;
};

// start "/" end, or start "/" duration, each date-time in the basic form with
// its time; none when the text is no period.
std::optional<ICalendarPeriod> read_period(std::string_view text);

}  // namespace generic::calendar
