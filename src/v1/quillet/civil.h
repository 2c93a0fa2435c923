// Civil (wall-clock) date-times and instants, proleptic Gregorian. Civil
// date-times cover the years -9999 to 9999; instants are seconds and
// nanoseconds since 1970-01-01T00:00:00Z whose nanoseconds never have the
// opposite sign of the seconds.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace v1::quillet {

inline constexpr int64_t kMinInstantSeconds = -377705023201;
inline constexpr int64_t kMaxInstantSeconds = 253402207200;

struct Instant {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  friend auto operator<=>(const Instant&, const Instant&) = default;
  friend bool operator==(const Instant&, const Instant&) = default;
};

bool is_leap_year(int64_t year);
// 28 to 31; 0 for a month outside 1 to 12.
uint8_t days_in_month(int64_t year, int64_t month);
// Days from 1970-01-01 to the date; any field values (no range check).
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);

struct CivilDateTime {
  int16_t year = 1970;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint32_t nanosecond = 0;

  friend auto operator<=>(const CivilDateTime&, const CivilDateTime&) = default;
  friend bool operator==(const CivilDateTime&, const CivilDateTime&) = default;

  // None when a field is outside its range (the 31st of April, hour 24,
  // second 60, the year 10000).
  static std::optional<CivilDateTime> make(int64_t year, int64_t month, int64_t day, int64_t hour = 0,
                                           int64_t minute = 0, int64_t second = 0, int64_t nanosecond = 0);
  // The civil time `seconds` after 1970-01-01T00:00:00 (read as if UTC);
  // none outside the supported years.
  static std::optional<CivilDateTime> from_local_seconds(int64_t seconds, uint32_t nanosecond = 0);

  int64_t days() const { return days_from_civil(year, month, day); }
  // Seconds since 1970-01-01T00:00:00 with this time read as if UTC.
  int64_t local_seconds() const { return days() * 86400 + hour * 3600 + minute * 60 + second; }
  // 1 (Monday) to 7 (Sunday).
  uint8_t weekday() const;
  // 1 to 366.
  uint16_t day_of_year() const;
  // This date-time with another date (time kept); none when it is invalid.
  std::optional<CivilDateTime> with_date(int64_t y, int64_t m, int64_t d) const {
    return make(y, m, d, hour, minute, second, nanosecond);
  }
  // This date-time `n` days later (or earlier); none outside the range.
  std::optional<CivilDateTime> plus_days(int64_t n) const;
};

// The civil time of an instant shifted by `offset` seconds; none outside the
// supported years.
std::optional<CivilDateTime> civil_at(Instant instant, int64_t offset);

}  // namespace v1::quillet
