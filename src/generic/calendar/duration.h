// An iCalendar duration: the parts as written, never normalised (90 minutes
// stay 90 minutes). The version 0.16 store keeps the fields in this order:
// neg (bool), weeks, days, hours, minutes, seconds (u32 each).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "generic/calendar/byte_cursor.h"

namespace generic::calendar {

struct ICalendarDuration {
  bool neg = false;
  uint32_t weeks = 0;
  uint32_t days = 0;
  uint32_t hours = 0;
  uint32_t minutes = 0;
  uint32_t seconds = 0;

  friend bool operator==(const ICalendarDuration&, const ICalendarDuration&) = default;

  // [blanks, "+", one "-"] "P" then digits and unit letters W D H M S (any
  // case) to the end of the input; blanks and "T" are skipped anywhere. None
  // without a unit letter or at any other byte. "M" is always minutes. A
  // first byte that cannot start a duration is left unread.
  static std::optional<ICalendarDuration> parse(ByteCursor& cursor);

  // Appends the text form: [-]P[nW][nD][T[nH][nM][nS]], "PT0S" when all
  // parts are zero (P1W2D, PT90M, P1DT30S, -PT0S).
  void write_to(std::string& out) const;
  std::string text() const {
    std::string out;
    write_to(out);
    return out;
  }
};

}  // namespace generic::calendar
