#include "generic/calendar/period.h"

namespace generic::calendar {

std::optional<ICalendarPeriod> read_period(std::string_view text) {
  ByteCursor cursor(text);
  ICalendarPeriod period;
  if (!PartialDateTime::parse_timestamp(cursor, period.start, true)) return std::nullopt;
  // The duration reader leaves a byte that cannot start a duration unread.
  if (auto duration = ICalendarDuration::parse(cursor)) {
    period.end = *duration;
    return period;
  }
  PartialDateTime end;
  if (!PartialDateTime::parse_timestamp(cursor, end, true)) return std::nullopt;
  period.end = end;
  return period;
}

}  // namespace generic::calendar
