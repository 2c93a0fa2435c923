// Name lookups, default value kinds and text forms of the iCalendar model,
// and the DATE, TIME and PERIOD readers.
#include <algorithm>
#include <array>

#include "generic/calendar/period.h"
#include "platform/text/ascii.h"
#include "v016/quillet/icalendar.h"

namespace v016::quillet {
namespace {

using generic::calendar::find_word;
using generic::calendar::kICalendarPropertyCount;
using generic::calendar::kICalendarPropertyNames;

#include "v016/quillet/word_lists.inc"

constexpr uint8_t vt(ICalendarValueType t) { return static_cast<uint8_t>(t); }

struct KindTable {
  std::array<uint8_t, kICalendarPropertyCount> kind{};
  std::array<ValueSeparator, kICalendarPropertyCount> separator{};
};

uint8_t property_index(std::string_view name) {
  for (std::size_t i = 0; i < kICalendarPropertyCount; ++i) {
    if (kICalendarPropertyNames[i] == name) return static_cast<uint8_t>(i);
  }
  return 255;
}

// The default value kind and separator of each property, by variant number.
const KindTable& kind_table() {
  static const KindTable table = [] {
    KindTable t;
    t.kind.fill(vt(ICalendarValueType::Text));
    t.separator.fill(ValueSeparator::None);
    auto set = [&](std::initializer_list<std::string_view> names, uint8_t kind) {
      for (auto n : names) t.kind[property_index(n)] = kind;
    };
    set({"SHOW-WITHOUT-TIME"}, vt(ICalendarValueType::Boolean));
    set({"COMPLETED", "DTEND", "DUE", "DTSTART", "RECURRENCE-ID", "EXDATE", "RDATE", "CREATED", "DTSTAMP",
         "LAST-MODIFIED", "TZUNTIL", "ACKNOWLEDGED"},
        vt(ICalendarValueType::DateTime));
    set({"DURATION", "TRIGGER", "REFRESH-INTERVAL", "ESTIMATED-DURATION"}, vt(ICalendarValueType::Duration));
    set({"GEO"}, vt(ICalendarValueType::Float));
    set({"PERCENT-COMPLETE", "PRIORITY", "REPEAT", "SEQUENCE"}, vt(ICalendarValueType::Integer));
    set({"FREEBUSY"}, vt(ICalendarValueType::Period));
    set({"EXRULE", "RRULE"}, vt(ICalendarValueType::Recur));
    set({"ATTACH", "TZURL", "ATTENDEE", "ORGANIZER", "URL", "SOURCE", "IMAGE", "CONFERENCE", "CALENDAR-ADDRESS",
         "CONCEPT", "LINK", "COORDINATES", "REASON"},
        vt(ICalendarValueType::Uri));
    set({"TZOFFSETFROM", "TZOFFSETTO"}, vt(ICalendarValueType::UtcOffset));
    const std::string_view specific[] = {"CALSCALE", "METHOD",   "CLASS",            "STATUS",        "TRANSP",
                                         "ACTION",   "BUSYTYPE", "PARTICIPANT-TYPE", "RESOURCE-TYPE", "PROXIMITY"};
    for (std::size_t i = 0; i < std::size(specific); ++i) {
      t.kind[property_index(specific[i])] = static_cast<uint8_t>(17 + i);
    }
    for (auto n : {"CATEGORIES", "RESOURCES", "FREEBUSY", "EXDATE", "RDATE", "LOCATION-TYPE"}) {
      t.separator[property_index(n)] = ValueSeparator::Comma;
    }
    t.separator[ICalendarProperty::kOther] = ValueSeparator::Semicolon;
    t.separator[property_index("GEO")] = ValueSeparator::Semicolon;
    t.separator[property_index("REQUEST-STATUS")] = ValueSeparator::Semicolon;
    return t;
  }();
  return table;
}

}  // namespace

std::optional<ICalendarParameterName> ICalendarParameterName::parse(std::string_view name) {
  const auto i = find_word(kICalendarParameterNames, name);
  if (!i) return std::nullopt;
  return ICalendarParameterName(static_cast<Id>(*i));
}

std::optional<ICalendarProperty> ICalendarProperty::parse(std::string_view name) {
  const auto i = find_word(std::span(kICalendarPropertyNames, kICalendarPropertyCount), name);
  if (!i) return std::nullopt;
  return fixed(*i);
}

std::string_view ICalendarProperty::as_str() const {
  return id == kOther || id >= kICalendarPropertyCount ? std::string_view(other) : kICalendarPropertyNames[id];
}

std::pair<ICalendarValueKind, ValueSeparator> ICalendarProperty::value_kind() const {
  const uint8_t i = id < kICalendarPropertyCount ? id : kOther;
  return {static_cast<ICalendarValueKind>(kind_table().kind[i]), kind_table().separator[i]};
}

std::optional<ICalendarComponentType> ICalendarComponentType::parse(std::string_view name) {
  const auto i = find_word(kICalendarComponentNames, name);
  if (!i) return std::nullopt;
  return ICalendarComponentType(static_cast<Id>(*i));
}

std::string_view as_str(LinkRelation relation) { return kLinkRelationWords[static_cast<uint8_t>(relation)]; }

std::optional<LinkRelation> parse_link_relation(std::string_view word) {
  const auto i = find_word(kLinkRelationWords, word);
  if (!i) return std::nullopt;
  return static_cast<LinkRelation>(*i);
}

namespace {

std::optional<std::string_view> uri_text(const Uri& uri) {
  if (const auto* loc = std::get_if<UriLocation>(&uri)) return std::string_view(loc->text);
  const auto& data = std::get<Data>(uri);
  if (data.content_type) return std::string_view(*data.content_type);
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> as_text(const ICalendarParameterValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<std::string_view> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return std::string_view(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "TRUE" : "FALSE";
        } else if constexpr (std::is_same_v<T, Uri>) {
          return uri_text(v);
        } else if constexpr (std::is_same_v<T, LinkRelation>) {
          return as_str(v);
        } else if constexpr (std::is_enum_v<T>) {
          return word_of(v);
        } else {
          return std::nullopt;
        }
      },
      value);
}

std::optional<std::string_view> as_text(const ICalendarValue& value) {
  return std::visit(
      [](const auto& v) -> std::optional<std::string_view> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Text>) {
          return std::string_view(v.text);
        } else if constexpr (std::is_same_v<T, Uri>) {
          return uri_text(v);
        } else if constexpr (std::is_same_v<T, CalendarScale>) {
          return as_str(v);
        } else if constexpr (std::is_enum_v<T>) {
          return word_of(v);
        } else {
          return std::nullopt;
        }
      },
      value);
}

std::optional<ICalendarDay> ICalendarDay::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  std::optional<int16_t> ordinal;
  int32_t value = 0;
  for (; i < text.size() && generic::calendar::is_digit(static_cast<unsigned char>(text[i])); ++i) {
    value = std::min<int32_t>(value * 10 + (text[i] - '0'), 32767);
    ordinal = static_cast<int16_t>(value);
  }
  const auto weekday = parse_word<ICalendarWeekday>(text.substr(i));
  if (!weekday || text.size() - i != 2) return std::nullopt;
  if (ordinal && negative) ordinal = static_cast<int16_t>(-*ordinal);
  return ICalendarDay{ordinal, *weekday};
}

bool parse_date(ByteCursor& cursor, PartialDateTime& t) {
  int digits = 0;
  while (auto b = cursor.next()) {
    const unsigned char c = *b;
    if (generic::calendar::is_wide_blank(c)) continue;
    if (!generic::calendar::is_digit(c)) return false;
    const int d = c - '0';
    if (digits < 4) {
      t.year = static_cast<uint16_t>(t.year.value_or(0) * 10 + d);
    } else if (digits < 6) {
      t.month = static_cast<uint8_t>(t.month.value_or(0) * 10 + d);
    } else {
      t.day = static_cast<uint8_t>(t.day.value_or(0) * 10 + d);
      if (digits == 7) return true;
    }
    ++digits;
  }
  return false;
}

bool parse_time(ByteCursor& cursor, PartialDateTime& t) {
  int digits = 0;
  while (digits < 6) {
    const auto b = cursor.next();
    if (!b) return false;
    if (generic::calendar::is_wide_blank(*b)) continue;
    if (!generic::calendar::is_digit(*b)) return false;
    auto& part = digits < 2 ? t.hour : digits < 4 ? t.minute : t.second;
    part = static_cast<uint8_t>(part.value_or(0) * 10 + (*b - '0'));
    ++digits;
  }
  PartialDateTime::parse_utc_offset(cursor, t);
  return true;
}

std::optional<ICalendarPeriod> parse_period(std::string_view text) {
  auto period = generic::calendar::read_period(text);
  if (!period) return std::nullopt;
  if (const auto* end = std::get_if<PartialDateTime>(&period->end))
    return ICalendarPeriod(std::in_place_index<0>, period->start, *end);
  return ICalendarPeriod(std::in_place_index<1>, period->start, std::get<ICalendarDuration>(period->end));
}

}  // namespace v016::quillet
