// Time arithmetic of the event writer: wall seconds (a civil date-time
// counted as if it were UTC) and Unix timestamps in the supported range,
// conversions of wall seconds between zones relative to an event's time
// shift, and the date properties of a component that hold usable values.
// Nothing here reports a message: a conversion that cannot be done is none
// (or status 0) and the caller skips the value it was computing.
//
// A zone's identity is `quillet::Tz::code()`: two zones are the same zone
// exactly when their codes are equal (so +01:00 and Europe/Paris differ,
// and two fixed offsets within one minute are the same).
#pragma once

#include <cstdint>
#include <optional>

#include "v1/quillet/civil.h"
#include "v1/quillet/icalendar.h"
#include "v1/quillet/tz.h"

namespace v1::groupware::calendar {

// The base of conversions for one event: its zone (none for tag 0xFFFF)
// and the shifts of its wall time and of its instant.
struct TimeShift {
  static constexpr uint16_t kFloating = 0, kFixed = 1, kNamed = 2, kNone = 0xFFFF;
  uint16_t tag = kNone;
  uint16_t zone_index = 0;
  int32_t fixed_offset = 0;
  int64_t wall_shift = 0;
  int64_t instant_shift = 0;

  std::optional<quillet::Tz> zone() const;
};

struct WallTime {
  int64_t timestamp = 0;
  int64_t wall = 0;
  friend bool operator==(const WallTime&, const WallTime&) = default;
};

// The civil date-time of wall seconds; none before -9999-01-01 or after
// 9999-12-31.
std::optional<quillet::CivilDateTime> wall_seconds_to_datetime(int64_t wall);

// The wall seconds of a timestamp in `zone`; none when the timestamp or the
// wall seconds leave -377705023201 to 253402207200.
std::optional<WallTime> timestamp_to_wall(int64_t timestamp, const quillet::Tz& zone);

// Wall seconds `wall` of the source zone (none for no zone) converted to
// the target zone, relative to `shift`: in the shift's own zone the wall
// shift is taken off first; in another zone the instant shift is taken off
// the instant. A repeated local time takes the earlier offset, unless
// `later_offset` is set and the source is not the shift's zone.
std::optional<WallTime> convert_wall_seconds(const TimeShift& shift, const std::optional<quillet::Tz>& source,
                                             bool later_offset, int64_t wall, const quillet::Tz& target);

struct ZoneConverter {
  std::optional<quillet::Tz> source;
  quillet::Tz target = quillet::Tz::floating();
  TimeShift shift;
  bool enabled = false;
  bool later_offset = false;

  struct Result {
    // 0: failed or disabled; 1: converted (or left as is without a base).
    int status = 0;
    int64_t wall = 0;
    friend bool operator==(const Result&, const Result&) = default;
  };
  Result convert(int64_t wall) const;
};

// Which date properties of a component have a usable first value.
struct DateFlags {
  bool dtstart = false;
  bool recurrence_id = false;
  bool dtend = false;
  bool duration = false;
  bool due = false;
  bool completed = false;
  bool created = false;
  friend bool operator==(const DateFlags&, const DateFlags&) = default;

  // Sets the flag of the entry's property when its first value is a valid
  // date-time (a duration for DURATION); a set flag stays set.
  void note(const quillet::ICalendarEntry& entry);
};

}  // namespace v1::groupware::calendar
