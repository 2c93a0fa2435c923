// Readers of partial date-times. Each reads bytes from a cursor into the
// parts of a target, saturating instead of overflowing.
#include "generic/calendar/partial_date_time.h"

#include <algorithm>

namespace generic::calendar {
namespace {

void add_digit(std::optional<uint16_t>& part, unsigned char digit) {
  const uint32_t v = static_cast<uint32_t>(part.value_or(0)) * 10 + (digit - '0');
  part = static_cast<uint16_t>(std::min<uint32_t>(v, 65535));
}

void add_digit(std::optional<uint8_t>& part, unsigned char digit) {
  const uint32_t v = static_cast<uint32_t>(part.value_or(0)) * 10 + (digit - '0');
  part = static_cast<uint8_t>(std::min<uint32_t>(v, 255));
}

// Up to two digits into `part`, wide blanks skipped; stops before any other
// byte.
void read_two(ByteCursor& cursor, std::optional<uint8_t>& part) {
  int count = 0;
  while (auto b = cursor.peek()) {
    if (is_digit(*b)) {
      cursor.next();
      add_digit(part, *b);
      if (++count == 2) return;
    } else if (is_wide_blank(*b)) {
      cursor.next();
    } else {
      return;
    }
  }
}

}  // namespace

bool PartialDateTime::has_any_part() const {
  return year || month || day || hour || minute || second || tz_hour || tz_minute;
}

bool PartialDateTime::parse_timestamp(ByteCursor& cursor, PartialDateTime& t, bool require_time) {
  int pos = 0;
  while (auto b = cursor.next()) {
    const unsigned char c = *b;
    if (is_blank(c)) continue;
    if (is_digit(c)) {
      if (pos <= 3) {
        add_digit(t.year, c);
      } else if (pos <= 5) {
        add_digit(t.month, c);
      } else if (pos <= 7) {
        add_digit(t.day, c);
      } else if (pos >= 9 && pos <= 10) {
        add_digit(t.hour, c);
      } else if (pos >= 11 && pos <= 12) {
        add_digit(t.minute, c);
      } else if (pos >= 13 && pos <= 14) {
        add_digit(t.second, c);
      } else if (pos >= 16 && pos <= 17) {
        add_digit(t.tz_hour, c);
      } else if (pos >= 18 && pos <= 19) {
        add_digit(t.tz_minute, c);
      } else {
        return false;  // positions 8, 15 and 20 onwards take no digit
      }
      ++pos;
    } else if ((c == 'T' || c == 't') && pos == 8) {
      pos = 9;
    } else if (pos == 15 && (c == 'Z' || c == 'z')) {
      t.set_utc();
      pos = 16;
    } else if (pos == 15 && c == '+') {
      pos = 16;
    } else if (pos == 15 && c == '-') {
      t.tz_minus = true;
      pos = 16;
    } else {
      break;
    }
  }
  if (t.hour) {
    if (!t.minute) t.minute = 0;
    if (!t.second) t.second = 0;
  }
  return t.year && t.month && t.day && (!require_time || t.hour);
}

void PartialDateTime::parse_utc_offset(ByteCursor& cursor, PartialDateTime& t) {
  const auto first = cursor.peek();
  if (!first) return;
  if (*first == 'Z' || *first == 'z') {
    cursor.next();
    t.set_utc();
    return;
  }
  if (*first != '+' && *first != '-') return;
  cursor.next();
  t.tz_minus = *first == '-';
  int count = 0;
  while (auto b = cursor.next()) {
    if (is_wide_blank(*b)) continue;
    if (!is_digit(*b) || count == 4) return;
    add_digit(count < 2 ? t.tz_hour : t.tz_minute, *b);
    ++count;
  }
}

void PartialDateTime::parse_year(ByteCursor& cursor, PartialDateTime& t) {
  int count = 0;
  while (auto b = cursor.peek()) {
    if (is_digit(*b)) {
      cursor.next();
      add_digit(t.year, *b);
      if (++count == 4) return;
    } else if (is_wide_blank(*b)) {
      cursor.next();
    } else if (*b == '-') {
      cursor.next();
      if (++count == 2) return;
    } else {
      return;
    }
  }
}

void PartialDateTime::parse_two_digits(ByteCursor& cursor, std::optional<uint8_t>& part) {
  int count = 0;
  while (auto b = cursor.peek()) {
    if (is_digit(*b)) {
      cursor.next();
      add_digit(part, *b);
      if (++count == 2) return;
    } else if (is_wide_blank(*b)) {
      cursor.next();
    } else if (*b == '-') {
      cursor.next();
      if (count == 0) return;
      ++count;
    } else {
      return;
    }
  }
}

void PartialDateTime::parse_vcard_date_part(ByteCursor& cursor, PartialDateTime& t) {
  parse_year(cursor, t);
  parse_two_digits(cursor, t.month);
  read_two(cursor, t.day);
}

void PartialDateTime::parse_vcard_date(ByteCursor& cursor, PartialDateTime& t, bool dash_before_day) {
  parse_year(cursor, t);
  if (t.year && cursor.peek() == '-') {
    cursor.next();
    parse_two_digits(cursor, t.month);
    return;
  }
  parse_two_digits(cursor, t.month);
  if (dash_before_day && !t.year && t.month && cursor.peek() == '-') cursor.next();
  read_two(cursor, t.day);
}

void PartialDateTime::parse_vcard_time(ByteCursor& cursor, PartialDateTime& t, bool no_placeholders) {
  // Each step either reads digits, takes "-" as the placeholder of an
  // omitted part, or hands over to the zone.
  auto step = [&](std::optional<uint8_t>& part, bool dash_allowed) -> int {
    const auto b = cursor.peek();
    if (b && is_digit(*b)) {
      read_two(cursor, part);
      return 1;
    }
    if (b == '-' && dash_allowed) {
      cursor.next();
      return 2;
    }
    return 0;
  };
  int r = step(t.hour, !no_placeholders);
  if (r != 0) {
    r = step(t.minute, r == 2);
    if (r != 0) step(t.second, r == 2);
  }
  parse_utc_offset(cursor, t);
}

bool PartialDateTime::parse_iso_date_time(ByteCursor& cursor, PartialDateTime& t) {
  int index = 0;
  while (auto b = cursor.next()) {
    const unsigned char c = *b;
    if (is_digit(c)) {
      switch (index) {
        case 0: add_digit(t.year, c); break;
        case 1: add_digit(t.month, c); break;
        case 2: add_digit(t.day, c); break;
        case 3: add_digit(t.hour, c); break;
        case 4: add_digit(t.minute, c); break;
        case 5: add_digit(t.second, c); break;
        case 6: add_digit(t.tz_hour, c); break;
        case 7: add_digit(t.tz_minute, c); break;
        default: return false;
      }
    } else if (c == '-') {
      if (index <= 2) {
        ++index;
      } else if (index <= 5) {
        t.tz_minus = true;
        index = 6;
      } else {
        return false;
      }
    } else if (c == '+') {
      if (index > 5) return false;
      index = 6;
    } else if (c == ':') {
      if (index < 3 || index > 6) return false;
      ++index;
    } else if (c == 'T' || c == 't') {
      if (index > 2) return false;
      index = 3;
    } else if (c == 'Z' || c == 'z') {
      if (index != 5) return false;
      t.set_utc();
      return true;
    } else if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      continue;
    } else {
      return false;
    }
  }
  return t.tz_hour || (t.year && t.month && t.day);
}

bool PartialDateTime::parse_legacy_utc_offset(ByteCursor& cursor, PartialDateTime& t) {
  int colons = 0;
  while (auto b = cursor.next()) {
    const unsigned char c = *b;
    if (is_digit(c)) {
      if (colons == 0) {
        add_digit(t.tz_hour, c);
      } else if (colons == 1) {
        add_digit(t.tz_minute, c);
      } else {
        return false;
      }
    } else if (c == '+' || c == '-') {
      if (t.tz_hour) return false;
      if (c == '-') t.tz_minus = true;
    } else if (c == ':') {
      ++colons;
    } else if (c == 'Z' || c == 'z') {
      if (t.tz_hour) return false;
      t.set_utc();
      return true;
    } else if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      continue;
    } else {
      return false;
    }
  }
  return t.tz_hour && t.tz_minute;
}

namespace {

// The digits of `value`, zero-padded to `width`.
void append_padded_digits(std::string& out, unsigned value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

void append_time_digits(std::string& out, const PartialDateTime& t) {
  append_padded_digits(out, t.hour.value_or(0), 2);
  append_padded_digits(out, t.minute.value_or(0), 2);
  append_padded_digits(out, t.second.value_or(0), 2);
  if (t.tz_hour == uint8_t{0} && t.tz_minute == uint8_t{0}) out += 'Z';
}

}  // namespace

void append_date_time_text(std::string& out, const PartialDateTime& t, DateTimeForm form) {
  const auto date = [&] {
    append_padded_digits(out, t.year.value_or(0), 4);
    append_padded_digits(out, t.month.value_or(0), 2);
    append_padded_digits(out, t.day.value_or(0), 2);
  };
  switch (form) {
    case DateTimeForm::Date: date(); break;
    case DateTimeForm::DateTime:
      date();
      out += 'T';
      append_time_digits(out, t);
      break;
    case DateTimeForm::Time: append_time_digits(out, t); break;
    case DateTimeForm::UtcOffset:
      out += t.tz_minus ? '-' : '+';
      append_padded_digits(out, t.tz_hour.value_or(0), 2);
      append_padded_digits(out, t.tz_minute.value_or(0), 2);
      break;
  }
}

}  // namespace generic::calendar
