// Proleptic Gregorian day counting (the civil-from-days and days-from-civil
// algorithms over 400-year eras) and civil date-time validation.
#include "v1/quillet/civil.h"

namespace v1::quillet {
namespace {

int64_t floor_div_civil(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool is_leap_year(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

uint8_t days_in_month(int64_t year, int64_t month) {
  static constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = floor_div_civil(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<CivilDateTime> CivilDateTime::make(int64_t year, int64_t month, int64_t day, int64_t hour,
                                                 int64_t minute, int64_t second, int64_t nanosecond) {
  if (year < -9999 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || nanosecond < 0 ||
      nanosecond > 999999999) {
    return std::nullopt;
  }
  return CivilDateTime{static_cast<int16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                       static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
                       static_cast<uint32_t>(nanosecond)};
}

std::optional<CivilDateTime> CivilDateTime::from_local_seconds(int64_t seconds, uint32_t nanosecond) {
  // Bounds well outside the supported years keep the arithmetic exact.
  if (seconds < -400000000000 || seconds > 300000000000) return std::nullopt;
  const int64_t z = floor_div_civil(seconds, 86400);
  const int64_t sod = seconds - z * 86400;
  const int64_t zz = z + 719468;
  const int64_t era = floor_div_civil(zz, 146097);
  const int64_t doe = zz - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return make(y, m, d, sod / 3600, sod / 60 % 60, sod % 60, nanosecond);
}

uint8_t CivilDateTime::weekday() const {
  // 1970-01-01 was a Thursday (4).
  const int64_t w = (days() % 7 + 7 + 3) % 7;
  return static_cast<uint8_t>(w + 1);
}

uint16_t CivilDateTime::day_of_year() const {
  return static_cast<uint16_t>(days() - days_from_civil(year, 1, 1) + 1);
}

std::optional<CivilDateTime> CivilDateTime::plus_days(int64_t n) const {
  if (n < -8000000 || n > 8000000) return std::nullopt;
  auto moved = from_local_seconds((days() + n) * 86400);
  if (!moved) return std::nullopt;
  return with_date(moved->year, moved->month, moved->day);
}

std::optional<CivilDateTime> civil_at(Instant instant, int64_t offset) {
  int64_t seconds = instant.seconds;
  int64_t nanos = instant.nanoseconds;
  if (nanos < 0) {
    seconds -= 1;
    nanos += 1000000000;
  }
  if (offset < -400000000000 || offset > 400000000000 || seconds < -400000000000 || seconds > 400000000000) {
    return std::nullopt;
  }
  return CivilDateTime::from_local_seconds(seconds + offset, static_cast<uint32_t>(nanos));
}

}  // namespace v1::quillet
