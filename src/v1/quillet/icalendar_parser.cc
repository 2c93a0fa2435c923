// Parser::icalendar: reads one component tree after its root's BEGIN line,
// with the parameter values and property values of each content line.
// Unknown names and values that do not read as their kind stay text; only
// a strict parser reports malformed lines.
#include <algorithm>
#include <span>

#include "generic/calendar/names.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/icalendar_words.h"

namespace v1::quillet {
namespace {

using namespace stop_sets;
using generic::calendar::find_word;
using generic::calendar::is_digit;
using generic::calendar::is_wide_blank;
using platform::text::equal_ignoring_ascii_case;
using T = ICalendarValueType;
using PN = ICalendarParameterName;
using Override = std::variant<ICalendarValueType, std::string>;

struct LineState {
  ICalendarProperty name;
  std::vector<ICalendarParameter> params;
  std::optional<Override> value_override;
  std::optional<std::string> charset;
  std::optional<VCardEncoding> encoding;

  std::optional<T> known_override() const {
    if (value_override && std::holds_alternative<T>(*value_override)) return std::get<T>(*value_override);
    return std::nullopt;
  }
};

template <class E, std::size_t N>
std::optional<E> keyword(const std::string_view (&names)[N], std::string_view text) {
  const auto i = find_word(names, text);
  if (!i) return std::nullopt;
  return static_cast<E>(*i);
}

ICalendarUri read_uri(Token& token) {
  if (auto d = Data::from_uri(token.text())) return ICalendarUri{std::move(*d)};
  return ICalendarUri{std::move(token).into_text()};
}

// One value of a known parameter: appends one parameter, or sets the value
// override (VALUE), or nothing (RANGE other than THISANDFUTURE).
void read_parameter_value(LineState& line, PN name, Token& token) {
  const std::string_view text = token.text();
  auto add = [&](auto value) { line.params.push_back(ICalendarParameter{name, ICalendarParameterValue{value}}); };
  auto add_or_text = [&](auto found) {
    if (found) {
      add(*found);
    } else {
      add(ICalendarText{std::move(token).into_text()});
    }
  };
  switch (name.id) {
    case PN::kAltrep:
    case PN::kDelegatedFrom:
    case PN::kDelegatedTo:
    case PN::kDir:
    case PN::kMember:
    case PN::kSentBy:
    case PN::kSchema:
      add(read_uri(token));
      return;
    case PN::kCutype:
      return add_or_text(keyword<ICalendarUserType>(words::kUserTypeWords, text));
    case PN::kFbtype:
      return add_or_text(keyword<ICalendarFreeBusyType>(words::kFreeBusyTypeWords, text));
    case PN::kPartstat:
      return add_or_text(keyword<ICalendarParticipationStatus>(words::kParticipationStatusWords, text));
    case PN::kRange:
      if (equal_ignoring_ascii_case(text, "THISANDFUTURE")) add(true);
      return;
    case PN::kRelated:
      return add_or_text(keyword<ICalendarRelated>(words::kRelatedWords, text));
    case PN::kReltype:
      return add_or_text(keyword<ICalendarRelationshipType>(words::kRelationshipTypeWords, text));
    case PN::kRole:
      return add_or_text(keyword<ICalendarParticipationRole>(words::kParticipationRoleWords, text));
    case PN::kRsvp:
    case PN::kDerived:
      return add_or_text(generic::calendar::parse_boolean(text));
    case PN::kScheduleAgent:
      return add_or_text(keyword<ICalendarScheduleAgent>(words::kScheduleAgentWords, text));
    case PN::kScheduleForceSend:
      return add_or_text(keyword<ICalendarScheduleForceSend>(words::kScheduleForceSendWords, text));
    case PN::kValue:
      if (const auto t = find_icalendar_value_type(text)) {
        line.value_override = *t;
      } else {
        line.value_override = std::move(token).into_text();
      }
      return;
    case PN::kDisplay:
      return add_or_text(keyword<ICalendarDisplayType>(words::kDisplayTypeWords, text));
    case PN::kFeature:
      return add_or_text(keyword<ICalendarFeatureType>(words::kFeatureTypeWords, text));
    case PN::kSize:
    case PN::kOrder: {
      auto r = std::move(token).to_integer_lenient();
      if (r) {
        add(static_cast<uint64_t>(*r < 0 ? -*r : *r));
      } else {
        add(ICalendarText{std::move(r.error())});
      }
      return;
    }
    case PN::kGap: {
      ByteCursor cursor(text);
      return add_or_text(ICalendarDuration::parse(cursor));
    }
    case PN::kLinkrel:
      return add_or_text(LinkRelation::find(text));
    default:
      add(ICalendarText{std::move(token).into_text()});
      return;
  }
}

// A DATE value: eight digits (blanks between them skipped unless the first
// eight bytes are digits); the rest is ignored.
std::optional<PartialDateTime> read_date(std::string_view text) {
  int digits[8];
  int count = 0;
  for (std::size_t i = 0; i < text.size() && count < 8; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_digit(c)) {
      digits[count++] = c - '0';
    } else if (!is_wide_blank(c)) {
      return std::nullopt;
    }
  }
  if (count < 8) return std::nullopt;
  PartialDateTime t;
  t.year = static_cast<uint16_t>(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]);
  t.month = static_cast<uint8_t>(digits[4] * 10 + digits[5]);
  t.day = static_cast<uint8_t>(digits[6] * 10 + digits[7]);
  return t;
}

// A TIME value: six digits (blanks between them skipped), then an optional
// zone suffix.
std::optional<PartialDateTime> read_time(std::string_view text) {
  int digits[6];
  int count = 0;
  std::size_t i = 0;
  for (; i < text.size() && count < 6; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_digit(c)) {
      digits[count++] = c - '0';
    } else if (!is_wide_blank(c)) {
      return std::nullopt;
    }
  }
  if (count < 6) return std::nullopt;
  PartialDateTime t;
  t.hour = static_cast<uint8_t>(digits[0] * 10 + digits[1]);
  t.minute = static_cast<uint8_t>(digits[2] * 10 + digits[3]);
  t.second = static_cast<uint8_t>(digits[4] * 10 + digits[5]);
  ByteCursor rest(text.substr(i));
  PartialDateTime::parse_utc_offset(rest, t);
  return t;
}

bool is_keyword_kind(T t) { return t >= T::CalendarScale; }

ICalendarValue keyword_value(T kind, Token& token) {
  const std::string_view text = token.text();
  auto or_text = [&](auto found) -> ICalendarValue {
    if (found) return ICalendarValue{*found};
    return ICalendarValue{ICalendarText{std::move(token).into_text()}};
  };
  switch (kind) {
    case T::CalendarScale: {
      auto r = std::move(token).to_calendar_scale();
      if (r) return ICalendarValue{*r};
      return ICalendarValue{ICalendarText{std::move(r.error())}};
    }
    case T::Method:
      return or_text(keyword<ICalendarMethod>(words::kMethodWords, text));
    case T::Classification: {
      const auto c = generic::calendar::parse_classification(text);
      return or_text(c ? std::optional(static_cast<ICalendarClassification>(*c)) : std::nullopt);
    }
    case T::Status:
      return or_text(keyword<ICalendarStatus>(words::kStatusWords, text));
    case T::Transparency: {
      const auto t = generic::calendar::parse_transparency(text);
      return or_text(t ? std::optional(static_cast<ICalendarTransparency>(*t)) : std::nullopt);
    }
    case T::Action:
      return or_text(keyword<ICalendarAction>(words::kActionWords, text));
    case T::BusyType:
      return or_text(keyword<ICalendarFreeBusyType>(words::kFreeBusyTypeWords, text));
    case T::ParticipantType:
      return or_text(keyword<ICalendarParticipantType>(words::kParticipantTypeWords, text));
    case T::ResourceType:
      return or_text(keyword<ICalendarResourceType>(words::kResourceTypeWords, text));
    default:
      return or_text(keyword<ICalendarProximity>(words::kProximityWords, text));
  }
}

ICalendarValue typed_value(T kind, Token& token, LineState& line) {
  const std::string_view text = token.text();
  auto text_value = [&] { return ICalendarValue{ICalendarText{std::move(token).into_text()}}; };
  switch (kind) {
    case T::Boolean:
      return ICalendarValue{equal_ignoring_ascii_case(text, "TRUE")};
    case T::Uri:
    case T::CalAddress:
      return ICalendarValue{read_uri(token)};
    case T::Date:
      if (auto d = read_date(text)) return ICalendarValue{*d};
      return text_value();
    case T::DateTime: {
      auto [t, complete] = read_compact_date_time(text, false);
      if (!complete) return text_value();
      if (!t.hour || !t.minute) line.value_override = T::Date;
      return ICalendarValue{t};
    }
    case T::Time:
      if (auto t = read_time(text)) return ICalendarValue{*t};
      return text_value();
    case T::UtcOffset: {
      auto r = std::move(token).to_utc_offset();
      if (r) return ICalendarValue{*r};
      return ICalendarValue{ICalendarText{std::move(r.error())}};
    }
    case T::Duration: {
      ByteCursor cursor(text);
      if (auto d = ICalendarDuration::parse(cursor)) return ICalendarValue{*d};
      return text_value();
    }
    case T::Period:
      if (auto p = generic::calendar::read_period(text)) return ICalendarValue{Box<ICalendarPeriod>(std::move(*p))};
      return text_value();
    case T::Float: {
      auto r = std::move(token).to_float();
      if (r) return ICalendarValue{*r};
      return ICalendarValue{ICalendarText{std::move(r.error())}};
    }
    case T::Integer: {
      auto r = std::move(token).to_integer();
      if (r) return ICalendarValue{*r};
      return ICalendarValue{ICalendarText{std::move(r.error())}};
    }
    default:
      return text_value();
  }
}

// The values of one line, up to its end.
void read_values(Parser& parser, LineState& line, std::vector<ICalendarValue>& values) {
  const auto info = line.name.value_info();
  const auto known = line.known_override();
  auto effective = [&] {
    if (const auto k = line.known_override()) return *k;
    return line.value_override ? T::Text : info.type;
  };
  const bool keyword_property = is_keyword_kind(info.type);
  if (known ? *known == T::Recur : (!line.value_override && info.type == T::Recur)) {
    auto rule = ICalendarRecurrenceRule::read(parser);
    if (rule) {
      values.push_back(ICalendarValue{Box<ICalendarRecurrenceRule>(std::move(*rule))});
    } else {
      values.push_back(ICalendarValue{ICalendarText{std::move(rule.error())}});
    }
    return;
  }
  StopSet set = info.separator == ICalendarValueSeparator::Comma       ? kCommaList
                : info.separator == ICalendarValueSeparator::Semicolon ? kSemicolonList
                                                                       : kWholeLine;
  if (line.encoding == VCardEncoding::QuotedPrintable) set |= stop_bits::kQuotedPrintable;
  if (line.encoding == VCardEncoding::Base64) set = kWholeLine;
  const T address_type = known ? *known : (line.value_override ? T::Text : info.type);
  if (address_type == T::Uri || address_type == T::CalAddress) {
    set &= static_cast<StopSet>(~stop_bits::kBackslash);
  } else {
    set |= stop_bits::kBackslash;
  }
  if (line.encoding == VCardEncoding::Base64) set |= stop_bits::kBase64;
  parser.stop_set = set;
  const bool takes_empty = info.separator != ICalendarValueSeparator::None;
  for (;;) {
    std::optional<std::string> pre;
    auto t = line.encoding == VCardEncoding::Base64 ? parser.read_base64_value(pre) : parser.token();
    if (!t) return;
    const bool ended = t->stop == TokenStop::LineEnd;
    if (t->empty() && !(takes_empty && (!line.name.is_other() || !values.empty()))) {
      if (ended) return;
      continue;
    }
    std::optional<ICalendarValue> value;
    if (line.encoding) {
      const auto k = line.known_override();
      const bool binary = k ? *k == T::Binary
                            : (!line.value_override && *line.encoding == VCardEncoding::Base64 &&
                               (line.name.id == ICalendarProperty::kAttach || line.name.id == ICalendarProperty::kImage));
      DecodeContext ctx{line.charset, *line.encoding, binary};
      auto decoded = decode_value(ctx, t->text(), ended, pre ? &*pre : nullptr);
      if (decoded && decoded->kind == Decoded::Kind::Binary) {
        value = ICalendarValue{ICalendarBinary{std::move(decoded->value)}};
        line.value_override = T::Binary;
      } else if (decoded) {
        Token text;
        text.owned = true;
        text.owned_text = std::move(decoded->value);
        text.stop = t->stop;
        *t = std::move(text);
      }
    }
    if (!value) value = keyword_property ? keyword_value(info.type, *t) : typed_value(effective(), *t, line);
    values.push_back(std::move(*value));
    if (ended) return;
  }
}

std::size_t entries_for(const ICalendarComponentType& type) {
  using C = ICalendarComponentType;
  switch (type.id) {
    case C::kVcalendar:
    case C::kVtimezone:
    case C::kValarm:
    case C::kStandard:
    case C::kDaylight:
    case C::kAvailable:
      return 8;
    default:
      return 16;
  }
}

}  // namespace

Entry Parser::icalendar(ICalendarComponentType root) {
  ICalendar calendar;
  calendar.components.reserve(4);
  calendar.components.push_back(ICalendarComponent{std::move(root), {}, {}});
  uint32_t current = 0;
  std::vector<uint32_t> open;
  open.reserve(8);
  uint32_t next_id = 1;

  auto finish = [&]() -> Entry {
    if (strict && !open.empty()) {
      return Entry{UnterminatedComponent{std::string(calendar.components[current].component_type.as_str())}};
    }
    const auto& r = calendar.components.front();
    if (strict && !r.component_type.is_other() && r.component_type.id == ICalendarComponentType::kVcalendar &&
        r.component_ids.empty()) {
      return Entry{InvalidLine{"BEGIN:VCALENDAR"}};
    }
    return Entry{std::move(calendar)};
  };
  // The component name after BEGIN: or END:; none when the input ended.
  auto component_name = [&]() -> std::optional<ICalendarComponentType> {
    stop_set = kWholeLine;
    auto n = token();
    if (!n) return std::nullopt;
    if (auto t = ICalendarComponentType::find(n->text())) return ICalendarComponentType(*t);
    return ICalendarComponentType(ICalendarComponentType::named(std::move(*n).into_text()));
  };

  for (;;) {
    stop_set = kNames;
    auto name = token();
    if (!name) return finish();
    LineState line;
    if (auto p = ICalendarProperty::find(name->text())) {
      line.name = *p;
    } else {
      line.name = ICalendarProperty(ICalendarProperty::named(platform::text::lossy_utf8(name->text())));
    }
    TokenStop last = name->stop;
    switch (last) {
      case TokenStop::LineEnd:
        if (!name->empty() && strict) return Entry{InvalidLine{std::move(*name).into_text()}};
        continue;
      case TokenStop::Comma:
      case TokenStop::Equals:
        do {
          auto t = token();
          last = t ? t->stop : TokenStop::LineEnd;
        } while (last == TokenStop::Semicolon || last == TokenStop::Comma || last == TokenStop::Equals ||
                 last == TokenStop::Dot);
        break;
      default:
        break;
    }
    if (name->empty()) {
      // A line without a name is passed over whole.
      stop_set = kWholeLine;
      while (last != TokenStop::LineEnd) {
        auto t = token();
        last = t ? t->stop : TokenStop::LineEnd;
      }
      continue;
    }
    if (line.name.id == ICalendarProperty::kAttendee) line.params.reserve(8);
    while (last == TokenStop::Semicolon) {
      stop_set = kNames;
      auto pname = token();
      if (!pname) {
        last = TokenStop::LineEnd;
        break;
      }
      enum class Kind { Known, Charset, Encoding, Discard, Unknown } kind;
      const std::string_view n = pname->text();
      std::optional<ICalendarParameterName> known;
      if (auto k = ICalendarParameterName::find(n)) {
        known = ICalendarParameterName(*k);
        kind = Kind::Known;
      } else if (equal_ignoring_ascii_case(n, "charset")) {
        kind = Kind::Charset;
      } else if (equal_ignoring_ascii_case(n, "encoding")) {
        kind = Kind::Encoding;
      } else if (equal_ignoring_ascii_case(n, "base64")) {
        if (!line.encoding) line.encoding = VCardEncoding::Base64;
        kind = Kind::Discard;
      } else if (n.empty()) {
        kind = Kind::Discard;
      } else {
        kind = Kind::Unknown;
      }
      last = pname->stop;
      while (last == TokenStop::Comma || last == TokenStop::Dot) {
        auto t = token();
        last = t ? t->stop : TokenStop::LineEnd;
      }
      if (last != TokenStop::Equals) {
        if (kind == Kind::Known) {
          line.params.push_back(ICalendarParameter{*known, ICalendarParameterValue{ICalendarNull{}}});
        } else if (kind == Kind::Unknown) {
          line.params.push_back(
              ICalendarParameter{PN(PN::named(platform::text::lossy_utf8(n))), ICalendarParameterValue{ICalendarNull{}}});
        }
        continue;
      }
      stop_set = kParameterValue;
      for (;;) {
        auto v = token();
        if (!v) {
          last = TokenStop::LineEnd;
          break;
        }
        last = v->stop;
        switch (kind) {
          case Kind::Known:
            read_parameter_value(line, *known, *v);
            break;
          case Kind::Charset:
            line.charset = std::move(*v).into_text();
            break;
          case Kind::Encoding: {
            const std::string_view e = v->text();
            line.encoding = e.size() >= 1 && e.size() <= 16 ? find_encoding(e) : std::nullopt;
            break;
          }
          case Kind::Unknown:
            line.params.push_back(ICalendarParameter{PN(PN::named(platform::text::lossy_utf8(n))),
                                                     ICalendarParameterValue{ICalendarText{std::move(*v).into_text()}}});
            break;
          case Kind::Discard:
            break;
        }
        if (last != TokenStop::Comma) break;
      }
    }

    if (!line.name.is_other() && line.name.id == ICalendarProperty::kBegin) {
      std::optional<ICalendarComponentType> type;
      if (last == TokenStop::Colon) type = component_name();
      if (!type) {
        if (strict) return Entry{InvalidLine{"BEGIN"}};
        continue;
      }
      const uint32_t id = next_id;
      calendar.components[current].component_ids.push_back(id);
      calendar.components.push_back(ICalendarComponent{std::move(*type), {}, {}});
      open.push_back(current);
      if (next_id == 0xFFFFFFFFu) return Entry{TooManyComponents{}};
      current = id;
      ++next_id;
      continue;
    }
    if (!line.name.is_other() && line.name.id == ICalendarProperty::kEnd) {
      std::optional<ICalendarComponentType> type;
      if (last == TokenStop::Colon) type = component_name();
      if (!type) {
        if (strict) return Entry{InvalidLine{"END"}};
        continue;
      }
      const auto& expected = calendar.components[current].component_type;
      if (strict && !(expected == *type)) return Entry{UnexpectedComponentEnd{expected, std::move(*type)}};
      if (open.empty()) return finish();
      current = open.back();
      open.pop_back();
      continue;
    }
    ICalendarEntry entry;
    if (last != TokenStop::LineEnd) read_values(*this, line, entry.values);
    entry.name = std::move(line.name);
    entry.params = std::move(line.params);
    if (line.value_override) {
      ICalendarParameterValue v = std::holds_alternative<T>(*line.value_override)
                                      ? ICalendarParameterValue{std::get<T>(*line.value_override)}
                                      : ICalendarParameterValue{ICalendarText{std::get<std::string>(*line.value_override)}};
      entry.params.push_back(ICalendarParameter{PN::known(PN::kValue), std::move(v)});
    }
    auto& component = calendar.components[current];
    if (component.entries.capacity() == 0) {
      const uint64_t n = std::min<uint64_t>(reserve_budget, entries_for(component.component_type));
      component.entries.reserve(n);
      reserve_budget -= n;
    }
    component.entries.push_back(std::move(entry));
  }
}

}  // namespace v1::quillet
