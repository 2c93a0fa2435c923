#include "generic/calendar/duration.h"

#include <algorithm>

#include "generic/calendar/partial_date_time.h"

namespace generic::calendar {

std::optional<ICalendarDuration> ICalendarDuration::parse(ByteCursor& cursor) {
  ICalendarDuration d;
  // A leading byte that cannot start a duration stays unread.
  for (;;) {
    const auto b = cursor.peek();
    if (!b) return std::nullopt;
    if (*b == '\t' || *b == ' ' || *b == '+') {
      cursor.next();
      continue;
    }
    if (*b == '-') {
      cursor.next();
      if (d.neg) return std::nullopt;
      d.neg = true;
      continue;
    }
    if (*b == 'P' || *b == 'p') {
      cursor.next();
      break;
    }
    return std::nullopt;
  }
  uint64_t number = 0;
  bool unit_seen = false;
  while (auto b = cursor.next()) {
    const unsigned char c = *b;
    if (is_wide_blank(c) || c == 'T' || c == 't') continue;
    if (is_digit(c)) {
      number = std::min<uint64_t>(number * 10 + (c - '0'), 4294967295u);
      continue;
    }
    uint32_t* part = nullptr;
    switch (c | 0x20) {
      case 'w': part = &d.weeks; break;
      case 'd': part = &d.days; break;
      case 'h': part = &d.hours; break;
      case 'm': part = &d.minutes; break;
      case 's': part = &d.seconds; break;
      default: return std::nullopt;
    }
    *part = static_cast<uint32_t>(number);
    number = 0;
    unit_seen = true;
  }
  if (!unit_seen) return std::nullopt;
  return d;
}

void ICalendarDuration::write_to(std::string& out) const {
  if (neg) out += '-';
  out += 'P';
  if (weeks != 0) out += std::to_string(weeks) + "W";
  if (weeks == 0 && days == 0 && hours == 0 && minutes == 0 && seconds == 0) {
    out += "T0S";
    return;
  }
  if (days != 0) out += std::to_string(days) + "D";
  if (hours == 0 && minutes == 0 && seconds == 0) return;
  out += 'T';
  if (hours != 0) out += std::to_string(hours) + "H";
  if (minutes != 0) out += std::to_string(minutes) + "M";
  if (seconds != 0) out += std::to_string(seconds) + "S";
}

}  // namespace generic::calendar
