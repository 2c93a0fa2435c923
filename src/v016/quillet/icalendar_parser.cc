// The iCalendar reader: the lines after an object's first BEGIN line up to
// its END line (or the end of the input) become a flat list of components.
//
// Lenient by construction: a parameter or value that does not read as its
// kind stays text, unknown names stay as written, malformed lines are
// dropped. Only with `strict` are malformed lines and mismatched or missing
// END lines reported.
#include <charconv>
#include <limits>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v016/quillet/entry.h"

namespace v016::quillet {
namespace {

using platform::text::equal_ignoring_ascii_case;
using Vt = ICalendarValueType;

void row_a(Parser& p) { p.set_switches(true, true, true, true, false, false, false, true, true, false); }
void row_b(Parser& p) { p.set_switches(true, true, true, false, false, false, false, true, true, true); }
void row_c(Parser& p) { p.all_switches_off(); }

// Reads and drops tokens (row A) until one stops at one of `stops`; the
// stop found, or LineEnd at the end of the input.
TokenStop drop_until(Parser& p, std::initializer_list<TokenStop> stops) {
  row_a(p);
  while (auto t = p.token()) {
    for (auto s : stops) {
      if (t->stop == s) return s;
    }
    if (t->stop == TokenStop::LineEnd) return TokenStop::LineEnd;
  }
  return TokenStop::LineEnd;
}

// The VALUE a line names: a known type or other text.
using PendingType = std::variant<Vt, std::string>;

struct LineState {
  std::vector<ICalendarParameter> params;
  std::optional<PendingType> pending;
  std::optional<std::string> charset;
  std::optional<Encoding> encoding;
};

Uri read_uri(std::string text) {
  if (auto data = parse_data_uri(text)) return Uri(std::move(*data));
  return Uri(UriLocation{std::move(text)});
}

template <class E>
ICalendarParameterValue enum_or_text(Token& t) {
  if (auto v = parse_word<E>(t.bytes())) return *v;
  return std::move(t).into_text();
}

// One parameter with a known name and a value token; none for a RANGE
// other than THISANDFUTURE.
std::optional<ICalendarParameterValue> typed_parameter(ICalendarParameterName::Id id, Token& t) {
  using N = ICalendarParameterName;
  switch (id) {
    case N::Altrep:
    case N::DelegatedFrom:
    case N::DelegatedTo:
    case N::Dir:
    case N::Member:
    case N::SentBy:
    case N::Schema:
      return read_uri(std::move(t).into_text());
    case N::Cutype: return enum_or_text<ICalendarUserType>(t);
    case N::Fbtype: return enum_or_text<ICalendarFreeBusyType>(t);
    case N::Partstat: return enum_or_text<ICalendarParticipationStatus>(t);
    case N::Related: return enum_or_text<ICalendarRelated>(t);
    case N::Reltype: return enum_or_text<ICalendarRelationshipType>(t);
    case N::Role: return enum_or_text<ICalendarParticipationRole>(t);
    case N::ScheduleAgent: return enum_or_text<ICalendarScheduleAgent>(t);
    case N::ScheduleForceSend: return enum_or_text<ICalendarScheduleForceSend>(t);
    case N::Display: return enum_or_text<ICalendarDisplayType>(t);
    case N::Feature: return enum_or_text<ICalendarFeatureType>(t);
    case N::Range:
      if (equal_ignoring_ascii_case(t.bytes(), "THISANDFUTURE")) return ICalendarParameterValue(true);
      return std::nullopt;
    case N::Rsvp:
    case N::Derived:
      if (auto b = parse_boolean(t.bytes())) return ICalendarParameterValue(*b);
      return std::move(t).into_text();
    case N::Size:
    case N::Order: {
      auto n = std::move(t).into_integer_lenient();
      if (!n) return std::move(n.error());
      // The magnitude: a negative number gives its absolute value.
      const uint64_t magnitude = *n < 0 ? static_cast<uint64_t>(-(*n + 1)) + 1 : static_cast<uint64_t>(*n);
      return ICalendarParameterValue(magnitude);
    }
    case N::Gap: {
      ByteCursor cursor(t.bytes());
      if (auto d = ICalendarDuration::parse(cursor)) return *d;
      return std::move(t).into_text();
    }
    case N::Linkrel:
      if (auto r = parse_link_relation(t.bytes())) return *r;
      return std::move(t).into_text();
    default:
      return std::move(t).into_text();
  }
}

void interpret_parameter(Token& name, std::vector<Token>& values, LineState& line) {
  const auto known = ICalendarParameterName::parse(name.bytes());
  if (known) {
    if (known->id == ICalendarParameterName::Value && !values.empty()) {
      for (auto& v : values) {
        if (auto t = parse_word<Vt>(v.bytes())) {
          line.pending = *t;
        } else {
          line.pending = std::move(v).into_text();
        }
      }
      return;
    }
    if (values.empty()) {
      line.params.push_back({*known, ParamNull{}});
      return;
    }
    for (auto& v : values) {
      if (auto typed = typed_parameter(known->id, v)) line.params.push_back({*known, std::move(*typed)});
    }
    return;
  }
  const std::string_view n = name.bytes();
  if (equal_ignoring_ascii_case(n, "CHARSET")) {
    if (!values.empty()) line.charset = std::move(values.back()).into_text();
    return;
  }
  if (equal_ignoring_ascii_case(n, "ENCODING")) {
    for (auto& v : values) line.encoding = parse_encoding(v.bytes());
    return;
  }
  if (equal_ignoring_ascii_case(n, "BASE64") && !line.encoding) {
    line.encoding = Encoding::Base64;
    return;
  }
  const auto free = ICalendarParameterName::free_form(std::move(name).into_text());
  if (values.empty()) {
    line.params.push_back({free, ParamNull{}});
    return;
  }
  for (auto& v : values) line.params.push_back({free, std::move(v).into_text()});
}

// Reads the parameters after a ";"; returns the stop that ended them.
TokenStop read_parameters(Parser& p, LineState& line) {
  TokenStop stop = TokenStop::Semicolon;
  while (stop == TokenStop::Semicolon) {
    row_a(p);
    auto name = p.token();
    if (!name) return TokenStop::LineEnd;
    stop = name->stop;
    if (stop == TokenStop::Comma || stop == TokenStop::Dot) {
      stop = drop_until(p, {TokenStop::Colon, TokenStop::Semicolon, TokenStop::Equal});
    }
    p.tokens.clear();
    if (stop == TokenStop::Equal) {
      row_b(p);
      for (;;) {
        auto v = p.token();
        if (!v) {
          stop = TokenStop::LineEnd;
          break;
        }
        stop = v->stop;
        p.tokens.push_back(std::move(*v));
        if (stop != TokenStop::Comma) break;
      }
    }
    interpret_parameter(*name, p.tokens, line);
    p.tokens.clear();
  }
  return stop;
}

std::optional<double> read_float(std::string_view b) {
  if (b.empty() || !platform::text::is_valid_utf8(b)) return std::nullopt;
  std::string_view s = b;
  if (s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

template <class E>
ICalendarValue enum_value(std::string_view b, std::string text) {
  if (auto v = parse_word<E>(b)) return *v;
  return Text{std::move(text)};
}

// Types one value's text by `kind` (text that does not read stays text).
ICalendarValue type_value(uint8_t kind, std::string_view b, LineState& line) {
  auto text = [&] { return platform::text::lossy_utf8(b); };
  switch (kind) {
    case static_cast<uint8_t>(Vt::Boolean):
      return ICalendarValue(std::in_place_index<1>, equal_ignoring_ascii_case(b, "true"));
    case static_cast<uint8_t>(Vt::CalAddress):
    case static_cast<uint8_t>(Vt::Uri):
      return read_uri(text());
    case static_cast<uint8_t>(Vt::Date): {
      ByteCursor cursor(b);
      PartialDateTime t;
      if (parse_date(cursor, t)) return t;
      break;
    }
    case static_cast<uint8_t>(Vt::DateTime): {
      ByteCursor cursor(b);
      PartialDateTime t;
      if (PartialDateTime::parse_timestamp(cursor, t, false)) {
        if (!t.hour || !t.minute) line.pending = Vt::Date;
        return t;
      }
      break;
    }
    case static_cast<uint8_t>(Vt::Duration): {
      ByteCursor cursor(b);
      if (auto d = ICalendarDuration::parse(cursor)) return *d;
      break;
    }
    case static_cast<uint8_t>(Vt::Float):
      if (auto f = read_float(b)) return ICalendarValue(std::in_place_index<7>, *f);
      break;
    case static_cast<uint8_t>(Vt::Integer): {
      Token t;
      t.slice = b;
      auto n = std::move(t).into_integer();
      if (n) return ICalendarValue(std::in_place_index<8>, *n);
      break;
    }
    case static_cast<uint8_t>(Vt::Period):
      if (auto p = parse_period(b)) return *p;
      break;
    case static_cast<uint8_t>(Vt::Time): {
      ByteCursor cursor(b);
      PartialDateTime t;
      if (parse_time(cursor, t)) return t;
      break;
    }
    case static_cast<uint8_t>(Vt::UtcOffset): {
      Token t;
      t.slice = b;
      auto o = std::move(t).into_utc_offset();
      if (o) return *o;
      break;
    }
    case static_cast<uint8_t>(ICalendarValueKind::CalendarScale):
      if (auto s = parse_calendar_scale(b)) return *s;
      break;
    case static_cast<uint8_t>(ICalendarValueKind::Method): return enum_value<ICalendarMethod>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::Classification):
      return enum_value<ICalendarClassification>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::Status): return enum_value<ICalendarStatus>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::Transparency):
      return enum_value<ICalendarTransparency>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::Action): return enum_value<ICalendarAction>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::BusyType): return enum_value<ICalendarFreeBusyType>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::ParticipantType):
      return enum_value<ICalendarParticipantType>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::ResourceType):
      return enum_value<ICalendarResourceType>(b, text());
    case static_cast<uint8_t>(ICalendarValueKind::Proximity): return enum_value<ICalendarProximity>(b, text());
    default:
      break;
  }
  return Text{text()};
}

void read_values(Parser& p, const ICalendarProperty& property, LineState& line, std::vector<ICalendarValue>& out) {
  const auto [default_kind, separator] = property.value_kind();
  const uint8_t def = static_cast<uint8_t>(default_kind);
  const bool recur = line.pending ? (std::holds_alternative<Vt>(*line.pending) && std::get<Vt>(*line.pending) == Vt::Recur)
                                  : def == static_cast<uint8_t>(Vt::Recur);
  if (recur) {
    auto rule = ICalendarRecurrenceRule::parse(p);
    if (auto* r = std::get_if<ICalendarRecurrenceRule>(&rule)) {
      out.emplace_back(Box<ICalendarRecurrenceRule>(std::move(*r)));
    } else {
      out.emplace_back(Text{std::move(std::get<std::string>(rule))});
    }
    return;
  }
  const bool qp = line.encoding == Encoding::QuotedPrintable;
  if (line.encoding == Encoding::Base64) {
    p.all_switches_off();
  } else if (separator == ValueSeparator::Comma) {
    p.set_switches(false, false, true, false, false, qp, false, false, true, false);
  } else if (separator == ValueSeparator::Semicolon) {
    p.set_switches(false, true, false, false, false, qp, false, false, false, false);
  } else {
    p.set_switches(false, false, false, false, false, qp, false, false, false, false);
  }
  const bool free_form = property.id == ICalendarProperty::kOther;
  while (auto t = p.token()) {
    const bool last = t->stop == TokenStop::LineEnd;
    if (t->empty() && (separator == ValueSeparator::None || (free_form && out.empty()))) {
      if (last) break;
      continue;
    }
    uint8_t kind = def;
    if (def < 17 && line.pending) {
      kind = std::holds_alternative<Vt>(*line.pending) ? static_cast<uint8_t>(std::get<Vt>(*line.pending))
                                                       : static_cast<uint8_t>(Vt::Text);
    }
    std::optional<std::string> decoded;
    if (line.encoding == Encoding::QuotedPrintable) {
      decoded = decode_quoted_printable(t->bytes());
      if (decoded) {
        if (auto c = decode_charset(line.charset.value_or("iso-8859-1"), *decoded)) decoded = std::move(c);
      }
    } else if (line.encoding == Encoding::Base64) {
      decoded = decode_base64(t->bytes());
      if (decoded && line.charset) {
        if (auto c = decode_charset(*line.charset, *decoded)) decoded = std::move(c);
      }
    }
    if (decoded && !platform::text::is_valid_utf8(*decoded)) {
      out.emplace_back(Binary{std::move(*decoded)});
    } else {
      out.push_back(type_value(kind, decoded ? std::string_view(*decoded) : t->bytes(), line));
    }
    if (last) break;
  }
}

void complete_entry(ICalendarProperty property, LineState& line, std::vector<ICalendarValue> values,
                    ICalendarComponent& component) {
  if (line.pending) {
    ICalendarParameterValue v = std::holds_alternative<Vt>(*line.pending)
                                    ? ICalendarParameterValue(std::get<Vt>(*line.pending))
                                    : ICalendarParameterValue(std::get<std::string>(*line.pending));
    line.params.push_back({ICalendarParameterName::Value, std::move(v)});
  }
  component.entries.push_back({std::move(property), std::move(line.params), std::move(values)});
}

}  // namespace

Entry parse_icalendar(Parser& p, ICalendarComponentType first) {
  std::vector<ICalendarComponent> components(1);
  components[0].component_type = std::move(first);
  std::vector<uint32_t> open;
  uint32_t current = 0;
  uint32_t next_id = 1;

  for (;;) {
    row_a(p);
    auto name = p.token();
    if (!name) {
      if (p.strict && !open.empty()) {
        return Entry{UnterminatedComponent{std::string(components[current].component_type.as_str())}};
      }
      return Entry{ICalendar{std::move(components)}};
    }
    LineState line;
    TokenStop stop = name->stop;
    if (stop == TokenStop::Semicolon) {
      stop = read_parameters(p, line);
    } else if (stop == TokenStop::LineEnd) {
      if (p.strict && !name->empty()) return Entry{InvalidLine{std::move(*name).into_text()}};
      continue;
    } else if (stop != TokenStop::Colon) {
      stop = drop_until(p, {TokenStop::Colon});
    }

    if (name->empty()) {
      if (stop != TokenStop::LineEnd) drop_until(p, {});
      continue;
    }
    auto property = ICalendarProperty::parse(name->bytes());
    if (property && (property->id == ICalendarProperty::kBegin || property->id == ICalendarProperty::kEnd)) {
      const bool begin = property->id == ICalendarProperty::kBegin;
      std::optional<Token> type_token;
      if (stop == TokenStop::Colon) {
        row_c(p);
        type_token = p.token();
      }
      if (!type_token) {
        if (p.strict) return Entry{InvalidLine{begin ? "BEGIN" : "END"}};
        continue;
      }
      auto type = ICalendarComponentType::parse(type_token->bytes());
      ICalendarComponentType found =
          type ? std::move(*type) : ICalendarComponentType::free_form(std::move(*type_token).into_text());
      if (begin) {
        open.push_back(current);
        components[current].component_ids.push_back(next_id);
        components.push_back(ICalendarComponent{std::move(found), {}, {}});
        if (next_id == std::numeric_limits<uint32_t>::max()) return Entry{TooManyComponents{}};
        current = next_id++;
      } else {
        if (p.strict && !(found == components[current].component_type)) {
          return Entry{UnexpectedComponentEnd{components[current].component_type, std::move(found)}};
        }
        if (open.empty()) return Entry{ICalendar{std::move(components)}};
        current = open.back();
        open.pop_back();
      }
      continue;
    }
    ICalendarProperty prop =
        property ? std::move(*property) : ICalendarProperty::free_form(std::move(*name).into_text());
    std::vector<ICalendarValue> values;
    if (stop == TokenStop::Colon) read_values(p, prop, line, values);
    complete_entry(std::move(prop), line, std::move(values), components[current]);
  }
}

}  // namespace v016::quillet
