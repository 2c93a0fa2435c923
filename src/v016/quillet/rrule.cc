// The recurrence rule (RRULE and EXRULE values): reader and text form.
//
// The reader takes NAME=value[,value...] parts separated by ";" up to the end
// of the content line. A rule comes back only when a frequency was read, no
// value failed to read and the line did not end inside a stray word;
// otherwise the value's raw text comes back, so nothing is lost.
#include <algorithm>
#include <limits>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v016/quillet/icalendar.h"
#include "v016/quillet/parser.h"

namespace v016::quillet {
namespace {

using generic::calendar::is_digit;

bool is_ascii_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

enum class RulePart : uint8_t {
  Freq, Until, Count, Interval, Bysecond, Byminute, Byhour, Byday, Bymonthday, Byyearday, Byweekno, Bymonth,
  Bysetpos, Wkst, Rscale, Skip, Unknown
};
constexpr std::string_view kRulePartNames[] = {"FREQ",     "UNTIL",      "COUNT",     "INTERVAL", "BYSECOND",
                                               "BYMINUTE", "BYHOUR",     "BYDAY",     "BYMONTHDAY", "BYYEARDAY",
                                               "BYWEEKNO", "BYMONTH",    "BYSETPOS",  "WKST",     "RSCALE",
                                               "SKIP"};

// Digits with blanks skipped, saturating; `allow_sign_after_blanks` lets a
// sign follow leading blanks (the signed rule). None when another byte
// occurs.
std::optional<int64_t> read_number(std::string_view b, bool signed_rule) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  bool negative = false;
  bool sign_allowed = true;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (is_digit(c)) {
      const int d = c - '0';
      value = value > (kMax - d) / 10 ? kMax : value * 10 + d;
      sign_allowed = false;
    } else if (is_ascii_space(c)) {
      if (!signed_rule) sign_allowed = false;
    } else if ((c == '+' || c == '-') && (i == 0 || (signed_rule && sign_allowed))) {
      if (c == '-' && signed_rule) negative = true;
      sign_allowed = false;
    } else {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

std::optional<int8_t> read_month(std::string_view b) {
  int32_t value = 0;
  bool leap = false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (is_digit(c)) {
      value = std::min(value * 10 + (c - '0'), 127);
    } else if (is_ascii_space(c)) {
      continue;
    } else if (i > 0 && (c == 'L' || c == 'l')) {
      leap = true;
    } else {
      return std::nullopt;
    }
  }
  return static_cast<int8_t>(leap ? -value : value);
}

// Applies one value of a part; false when the value does not read.
bool apply(ICalendarRecurrenceRule& rule, bool& has_freq, RulePart part, std::string_view v) {
  switch (part) {
    case RulePart::Freq: {
      const auto f = parse_word<ICalendarFrequency>(v);
      if (!f) return false;
      rule.freq = *f;
      has_freq = true;
      return true;
    }
    case RulePart::Until: {
      ByteCursor cursor(v);
      PartialDateTime t;
      if (!PartialDateTime::parse_timestamp(cursor, t, false)) return false;
      rule.until = t;
      return true;
    }
    case RulePart::Wkst: {
      const auto w = parse_word<ICalendarWeekday>(v);
      if (!w) return false;
      rule.wkst = *w;
      return true;
    }
    case RulePart::Rscale: {
      const auto s = parse_calendar_scale(v);
      if (!s) return false;
      rule.rscale = *s;
      return true;
    }
    case RulePart::Skip: {
      const auto s = parse_word<ICalendarSkip>(v);
      if (!s) return false;
      rule.skip = *s;
      return true;
    }
    case RulePart::Byday: {
      const auto d = ICalendarDay::parse(v);
      if (!d) return false;
      rule.byday.push_back(*d);
      return true;
    }
    case RulePart::Bymonth: {
      const auto m = read_month(v);
      if (!m) return false;
      rule.bymonth.push_back(*m);
      return true;
    }
    case RulePart::Unknown:
      return true;
    default:
      break;
  }
  const bool signed_rule = part == RulePart::Bymonthday || part == RulePart::Byyearday ||
                           part == RulePart::Byweekno || part == RulePart::Bysetpos;
  const auto n = read_number(v, signed_rule);
  if (!n) return false;
  const auto low = static_cast<uint64_t>(*n);
  switch (part) {
    case RulePart::Count:
      if (static_cast<uint32_t>(low) != 0) rule.count = static_cast<uint32_t>(low);
      break;
    case RulePart::Interval:
      // Saturates rather than keeping the low 16 bits, so a large interval
      // never turns into a small one.
      if (*n != 0) rule.interval = static_cast<uint16_t>(std::min<int64_t>(*n, 65535));
      break;
    case RulePart::Bysecond: rule.bysecond.push_back(static_cast<uint8_t>(low)); break;
    case RulePart::Byminute: rule.byminute.push_back(static_cast<uint8_t>(low)); break;
    case RulePart::Byhour: rule.byhour.push_back(static_cast<uint8_t>(low)); break;
    case RulePart::Bymonthday: rule.bymonthday.push_back(static_cast<int8_t>(static_cast<uint8_t>(low))); break;
    case RulePart::Byweekno: rule.byweekno.push_back(static_cast<int8_t>(static_cast<uint8_t>(low))); break;
    case RulePart::Byyearday: rule.byyearday.push_back(static_cast<int16_t>(static_cast<uint16_t>(low))); break;
    case RulePart::Bysetpos: rule.bysetpos.push_back(static_cast<int32_t>(static_cast<uint32_t>(low))); break;
    default: break;
  }
  return true;
}

// The raw input of a rejected rule on one line: CR and LF removed, and one
// space or tab after each LF (the fold).
std::string raw_text(std::string_view input, std::optional<uint64_t> first, std::optional<uint64_t> last) {
  if (!first || !last || *last < *first || *last >= input.size()) return {};
  const std::string_view range = input.substr(*first, *last - *first + 1);
  std::string out;
  for (std::size_t i = 0; i < range.size(); ++i) {
    if (range[i] == '\r') continue;
    if (range[i] == '\n') {
      std::size_t j = i + 1;
      while (j < range.size() && range[j] == '\r') ++j;
      if (j < range.size() && (range[j] == ' ' || range[j] == '\t')) i = j;
      continue;
    }
    out += range[i];
  }
  return platform::text::lossy_utf8(out);
}

}  // namespace

std::variant<ICalendarRecurrenceRule, std::string> ICalendarRecurrenceRule::parse(Parser& parser) {
  parser.set_switches(true, true, true, true, false, false, false, false, true, false);
  ICalendarRecurrenceRule rule;
  bool has_freq = false;
  bool failed = false;
  bool stray = false;
  std::optional<uint64_t> first;
  auto note = [&](const Token& t) {
    if (!t.empty() && !first) first = t.start;
  };

  bool line_open = true;
  while (line_open) {
    auto t = parser.token();
    if (!t) break;
    note(*t);
    if (t->stop != TokenStop::Equal) {
      if (!t->empty()) stray = true;
      if (t->stop == TokenStop::LineEnd) break;
      continue;
    }
    stray = false;
    RulePart part = RulePart::Unknown;
    if (const auto i = generic::calendar::find_word(kRulePartNames, t->bytes())) part = static_cast<RulePart>(*i);
    for (;;) {
      auto v = parser.token();
      if (!v) {
        line_open = false;
        break;
      }
      note(*v);
      if (!apply(rule, has_freq, part, v->bytes())) failed = true;
      if (v->stop == TokenStop::Semicolon) break;
      if (v->stop == TokenStop::LineEnd) {
        line_open = false;
        break;
      }
    }
  }
  if (has_freq && !failed && !stray) return rule;
  return raw_text(parser.input(), first, parser.last_token_end);
}

namespace {

void join_numbers(std::string& out, std::string_view name, const auto& list) {
  if (list.empty()) return;
  out += ';';
  out += name;
  out += '=';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(static_cast<int64_t>(list[i]));
  }
}

}  // namespace

void ICalendarRecurrenceRule::write_to(std::string& out) const {
  out += "FREQ=";
  out += word_of(freq);
  if (until) {
    const bool full = until->year && until->month && until->day && until->hour && until->minute;
    out += ";UNTIL=";
    write_date_time(*until, full ? ICalendarValueType::DateTime : ICalendarValueType::Date, out);
  }
  if (count && *count != 0) out += ";COUNT=" + std::to_string(*count);
  if (interval) out += ";INTERVAL=" + std::to_string(*interval);
  join_numbers(out, "BYSECOND", bysecond);
  join_numbers(out, "BYMINUTE", byminute);
  join_numbers(out, "BYHOUR", byhour);
  if (!byday.empty()) {
    out += ";BYDAY=";
    for (std::size_t i = 0; i < byday.size(); ++i) {
      if (i) out += ',';
      if (byday[i].ordinal) out += std::to_string(*byday[i].ordinal);
      out += word_of(byday[i].weekday);
    }
  }
  join_numbers(out, "BYMONTHDAY", bymonthday);
  join_numbers(out, "BYYEARDAY", byyearday);
  join_numbers(out, "BYWEEKNO", byweekno);
  if (!bymonth.empty()) {
    out += ";BYMONTH=";
    for (std::size_t i = 0; i < bymonth.size(); ++i) {
      if (i) out += ',';
      const int m = bymonth[i];
      out += m < 0 ? std::to_string(-m) + "L" : std::to_string(m);
    }
  }
  join_numbers(out, "BYSETPOS", bysetpos);
  if (wkst) {
    out += ";WKST=";
    out += word_of(*wkst);
  }
  if (rscale || skip) {
    out += ";RSCALE=";
    out += as_str(rscale.value_or(CalendarScale::Gregorian));
  }
  if (skip) {
    out += ";SKIP=";
    out += word_of(*skip);
  }
}

}  // namespace v016::quillet
