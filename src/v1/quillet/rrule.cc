// ICalendarRecurrenceRule::read: the parts of a recurrence rule line. A rule
// that does not read, or has no FREQ, comes back as its text. Numbers that
// do not fit their field saturate at the field's bounds, so that a too large
// value never turns into a small valid-looking one (the expansion then
// refuses it as out of range).
#include <algorithm>
#include <limits>

#include "generic/calendar/integer.h"
#include "generic/calendar/names.h"
#include "platform/text/utf8.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/icalendar_words.h"

namespace v1::quillet {
namespace {

using generic::calendar::find_word;
using generic::calendar::is_digit;
using generic::calendar::is_wide_blank;

enum class Part : uint8_t {
  Freq, Until, Count, Interval, Bysecond, Byminute, Byhour, Byday, Bymonthday, Byyearday, Byweekno, Bymonth,
  Bysetpos, Wkst, Rscale, Skip
};
constexpr std::string_view kPartNames[] = {"FREQ",       "UNTIL",     "COUNT",    "INTERVAL", "BYSECOND", "BYMINUTE",
                                           "BYHOUR",     "BYDAY",     "BYMONTHDAY", "BYYEARDAY", "BYWEEKNO", "BYMONTH",
                                           "BYSETPOS",   "WKST",      "RSCALE",   "SKIP"};

// A number as calendar lines hold one (blanks anywhere, one leading sign,
// saturating, empty is 0); the sign of an unsigned part is read and
// dropped.
std::optional<int64_t> read_number(std::string_view text, bool is_signed) {
  const auto value = generic::calendar::read_lenient_integer(text);
  if (!value || is_signed) return value;
  return *value < 0 ? -*value : *value;
}

template <class I>
I saturate(int64_t v) {
  return static_cast<I>(std::clamp<int64_t>(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max()));
}

std::optional<ICalendarMonth> read_month(std::string_view text) {
  int value = 0;
  bool leap = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_digit(c)) {
      value = std::min(value * 10 + (c - '0'), 127);
    } else if (is_wide_blank(c)) {
      continue;
    } else if ((c == 'L' || c == 'l') && i > 0) {
      leap = true;
    } else {
      return std::nullopt;
    }
  }
  return static_cast<ICalendarMonth>(leap ? -value : value);
}

std::optional<ICalendarDay> read_day(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool any = false;
  int value = 0;
  for (; i < text.size() && is_digit(static_cast<unsigned char>(text[i])); ++i) {
    any = true;
    value = std::min(value * 10 + (text[i] - '0'), 32767);
  }
  const std::string_view rest = text.substr(i);
  if (rest.size() != 2) return std::nullopt;
  const auto w = find_word(words::kWeekdayWords, rest);
  if (!w) return std::nullopt;
  ICalendarDay day;
  day.weekday = static_cast<ICalendarWeekday>(*w);
  if (any) day.ordwk = static_cast<int16_t>(negative ? -value : value);
  return day;
}

// Converts one item of `part` into `rule`; false for a bad value.
bool read_item(Part part, std::string_view text, ICalendarRecurrenceRule& rule, bool& freq_seen) {
  switch (part) {
    case Part::Freq: {
      const auto f = find_word(words::kFrequencyWords, text);
      if (!f) return false;
      rule.freq = static_cast<ICalendarFrequency>(*f);
      freq_seen = true;
      return true;
    }
    case Part::Until: {
      auto [t, complete] = read_compact_date_time(text, false);
      if (!complete) return false;
      rule.until = t;
      return true;
    }
    case Part::Count:
    case Part::Interval:
    case Part::Bysecond:
    case Part::Byminute:
    case Part::Byhour: {
      const auto n = read_number(text, false);
      if (!n) return false;
      if (part == Part::Count) {
        if (*n != 0) rule.count = saturate<uint32_t>(*n);
      } else if (part == Part::Interval) {
        if (*n != 0) rule.interval = saturate<uint16_t>(*n);
      } else {
        auto& list = part == Part::Bysecond ? rule.bysecond : part == Part::Byminute ? rule.byminute : rule.byhour;
        list.push_back(saturate<uint8_t>(*n));
      }
      return true;
    }
    case Part::Bymonthday:
    case Part::Byweekno:
    case Part::Byyearday:
    case Part::Bysetpos: {
      const auto n = read_number(text, true);
      if (!n) return false;
      if (part == Part::Bymonthday) rule.bymonthday.push_back(saturate<int8_t>(*n));
      if (part == Part::Byweekno) rule.byweekno.push_back(saturate<int8_t>(*n));
      if (part == Part::Byyearday) rule.byyearday.push_back(saturate<int16_t>(*n));
      if (part == Part::Bysetpos) rule.bysetpos.push_back(saturate<int32_t>(*n));
      return true;
    }
    case Part::Bymonth: {
      const auto m = read_month(text);
      if (!m) return false;
      rule.bymonth.push_back(*m);
      return true;
    }
    case Part::Byday: {
      const auto d = read_day(text);
      if (!d) return false;
      rule.byday.push_back(*d);
      return true;
    }
    case Part::Wkst: {
      const auto w = text.size() == 2 ? find_word(words::kWeekdayWords, text) : std::nullopt;
      if (!w) return false;
      rule.wkst = static_cast<ICalendarWeekday>(*w);
      return true;
    }
    case Part::Rscale: {
      const auto s = find_calendar_scale(text);
      if (!s) return false;
      rule.rscale = *s;
      return true;
    }
    case Part::Skip: {
      const auto s = find_word(words::kSkipWords, text);
      if (!s) return false;
      rule.skip = static_cast<ICalendarSkip>(*s);
      return true;
    }
  }
  return false;
}

std::optional<Part> find_part(std::string_view name) {
  if (name.size() < 4 || name.size() > 10) return std::nullopt;
  const auto i = find_word(kPartNames, name);
  if (!i) return std::nullopt;
  return static_cast<Part>(*i);
}

}  // namespace

std::expected<ICalendarRecurrenceRule, std::string> ICalendarRecurrenceRule::read(Parser& parser) {
  ICalendarRecurrenceRule rule;
  bool valid = true;
  bool freq_seen = false;
  std::optional<uint64_t> first;
  uint64_t last = 0;
  parser.stop_set = stop_sets::kRecurrenceRule;
  auto next = [&]() -> std::optional<Token> {
    auto t = parser.token();
    if (t) {
      if (!first && !t->empty()) first = t->start;
      last = t->end;
    }
    return t;
  };
  auto finish = [&]() -> std::expected<ICalendarRecurrenceRule, std::string> {
    if (valid && freq_seen) return rule;
    const std::string_view in = parser.input();
    std::string text;
    if (first && !in.empty()) {
      const uint64_t end = std::min<uint64_t>(last, in.size() - 1);
      for (uint64_t i = *first; i <= end; ++i) {
        if (in[i] == '\r') continue;
        if (in[i] == '\n') {
          if (i + 1 <= end && (in[i + 1] == ' ' || in[i + 1] == '\t')) ++i;
          continue;
        }
        text += in[i];
      }
    }
    return std::unexpected(platform::text::lossy_utf8(text));
  };

  std::optional<Token> t = next();
  for (;;) {
    if (!t) return finish();
    if (!valid) {
      if (t->stop == TokenStop::LineEnd) return finish();
      t = next();
      continue;
    }
    if (t->stop != TokenStop::Equals) {
      if (t->empty()) {
        if (t->stop == TokenStop::LineEnd) return finish();
        t = next();
        continue;
      }
      valid = false;
      if (t->stop == TokenStop::LineEnd || parser.strict) continue;
      // Skip to the next part name, which makes the rule valid again when
      // it is known.
      do {
        t = next();
        if (!t || t->stop == TokenStop::LineEnd) return finish();
      } while (t->stop != TokenStop::Equals);
      valid = true;
    }
    const auto part = find_part(t->text());
    if (!part) {
      if (parser.strict) {
        valid = false;
        t = next();
        continue;
      }
      do {
        t = next();
        if (!t || t->stop == TokenStop::LineEnd) return finish();
      } while (t->stop != TokenStop::Semicolon);
      t = next();
      continue;
    }
    valid = true;
    bool ended = false;
    for (;;) {
      auto item = next();
      if (!item) return finish();
      if (!read_item(*part, item->text(), rule, freq_seen) && !parser.strict) valid = false;
      if (item->stop == TokenStop::LineEnd) {
        ended = true;
        break;
      }
      if (item->stop == TokenStop::Semicolon) break;
    }
    if (ended) return finish();
    t = next();
  }
}

}  // namespace v1::quillet
