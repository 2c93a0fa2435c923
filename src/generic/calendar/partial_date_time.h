// A date-time whose every part may be absent, and its readers.
//
// The version 0.16 store keeps this record in its archives in field order:
// year (u16), month, day, hour, minute, second, tz_hour, tz_minute (u8 each),
// each optional part a presence byte then its value, then tz_minus. A UTC
// time is an offset of 0 hours and 0 minutes; a plain UTC offset value holds
// only the offset parts. The readers never check ranges (month 13 stays 13);
// a part that receives too many digits stays at 65535 (year) or 255.
//
// The cursor readers add digits to a part that is already present; callers
// start from a value whose parts are all absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "generic/calendar/byte_cursor.h"

namespace generic::calendar {

struct PartialDateTime {
  std::optional<uint16_t> year;
  std::optional<uint8_t> month;
  std::optional<uint8_t> day;
  std::optional<uint8_t> hour;
  std::optional<uint8_t> minute;
  std::optional<uint8_t> second;
  std::optional<uint8_t> tz_hour;
  std::optional<uint8_t> tz_minute;
  bool tz_minus = false;

  friend bool operator==(const PartialDateTime&, const PartialDateTime&) = default;

  // Whether any date, time or offset part is present (tz_minus aside).
  bool has_any_part() const;
  void set_utc() {
    tz_hour = 0;
    tz_minute = 0;
    tz_minus = false;
  }

  // The basic form yyyymmdd[Thhmmss][Z|+hhmm|-hhmm]; blanks are skipped.
  // True when year, month and day are present (and the hour too when
  // `require_time`); the target keeps whatever was read either way.
  static bool parse_timestamp(ByteCursor& cursor, PartialDateTime& target, bool require_time);
  // "Z", or a sign with up to two hour and two minute digits; any other
  // first byte leaves the cursor untouched.
  static void parse_utc_offset(ByteCursor& cursor, PartialDateTime& target);
  // Up to four year digits; "-" stands for an omitted part.
  static void parse_year(ByteCursor& cursor, PartialDateTime& target);
  // Up to two digits into `part`; "-" stands for an omitted part.
  static void parse_two_digits(ByteCursor& cursor, std::optional<uint8_t>& part);

  // The date part of a vCard 4.0 date-time: year, month, then up to two day
  // digits.
  static void parse_vcard_date_part(ByteCursor& cursor, PartialDateTime& target);
  // A vCard 4.0 date: as the date part, but year "-" month ends after the
  // month. With `dash_before_day`, a month without a year may be followed
  // by one "-" before the day ("--10-22" gives month 10, day 22; without it
  // the day is not read).
  static void parse_vcard_date(ByteCursor& cursor, PartialDateTime& target, bool dash_before_day = false);
  // A vCard 4.0 time and its zone; "-" placeholders only when allowed.
  static void parse_vcard_time(ByteCursor& cursor, PartialDateTime& target, bool no_placeholders);
  // The extended ISO 8601 forms of older cards (1996-04-15T10:22:00-05:00).
  static bool parse_iso_date_time(ByteCursor& cursor, PartialDateTime& target);
  // An offset with a colon (+05:30), as older cards write it.
  static bool parse_legacy_utc_offset(ByteCursor& cursor, PartialDateTime& target);
};

// The iCalendar text forms of a date-time value.
enum class DateTimeForm : uint8_t { Date, DateTime, Time, UtcOffset };

// Appends the value in `form`: yyyymmdd, yyyymmddThhmmss[Z], hhmmss[Z] or
// +hhmm/-hhmm. Absent parts are 0; "Z" follows a time only for an offset of
// 0 hours and 0 minutes (another offset is not written); wider values keep
// all their digits (year 12345, hour 150).
void append_date_time_text(std::string& out, const PartialDateTime& value, DateTimeForm form);

// Blank: tab, line feed, carriage return, space. Wide blank adds form feed.
inline bool is_blank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
inline bool is_wide_blank(unsigned char c) { return is_blank(c) || c == '\f'; }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace generic::calendar
