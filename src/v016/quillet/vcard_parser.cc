// The vCard reader: content lines after BEGIN:VCARD up to END (or the end of
// the input) become a VCard. Versions 2.1, 3.0 and 4.0 are read in one pass;
// a VERSION value starting with 1, 2 or 3 switches the date readers and the
// media-type fix-up of binary values to the older rules (legacy mode) for
// the lines after it.
#include <charconv>
#include <limits>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v016/quillet/entry.h"

namespace v016::quillet {
namespace {

using platform::text::equal_ignoring_ascii_case;
using VT = VCardValueType;

void name_switches(Parser& p) { p.set_switches(true, true, true, true, true, false, false, true, true, false); }
void param_name_switches(Parser& p) { p.set_switches(true, true, true, true, false, false, false, true, true, false); }
void param_value_switches(Parser& p) {
  p.set_switches(true, true, true, false, false, false, false, true, true, true);
}

TokenStop drop_until_vcard_parser(Parser& p, std::initializer_list<TokenStop> stops) {
  while (auto t = p.token()) {
    for (auto s : stops) {
      if (t->stop == s) return s;
    }
    if (t->stop == TokenStop::LineEnd) return TokenStop::LineEnd;
  }
  return TokenStop::LineEnd;
}

using ValueTypeItem = std::variant<VT, std::string>;

struct VCardLineState {
  std::vector<VCardParameter> params;
  std::vector<ValueTypeItem> value_types;
  std::optional<std::string> charset;
  std::optional<Encoding> encoding;
};

template <class E, std::size_t N>
std::optional<E> word(const std::string_view (&words)[N], std::string_view w) {
  const auto i = generic::calendar::find_word(words, w);
  if (!i) return std::nullopt;
  return static_cast<E>(*i);
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<uint32_t> read_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint32_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// JSCOMPS: the raw text of the value tokens, unfolded, split at ";" (a
// backslash escapes the next character).
std::optional<std::vector<VCardJsComp>> read_jscomps(std::string_view input, uint64_t start, uint64_t end) {
  if (end >= input.size() || start > end) return std::nullopt;
  const std::string_view span = input.substr(start, end - start + 1);
  if (!platform::text::is_valid_utf8(span)) return std::nullopt;
  std::string text;
  if (span.find('\n') == std::string_view::npos) {
    text = span;
  } else {
    std::size_t from = 0;
    bool first = true;
    for (;;) {
      const std::size_t lf = span.find('\n', from);
      std::string_view part = span.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
      if (!first && !part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
      if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
      text += part;
      first = false;
      if (lf == std::string_view::npos) break;
      from = lf + 1;
    }
  }
  std::vector<std::string> segments(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      segments.back() += text[i];
      segments.back() += text[++i];
    } else if (text[i] == ';') {
      segments.emplace_back();
    } else {
      segments.back() += text[i];
    }
  }
  std::vector<VCardJsComp> out;
  for (std::size_t n = 0; n < segments.size(); ++n) {
    const std::string& e = segments[n];
    if (e.size() >= 2 && e[0] == 's' && e[1] == ',') {
      std::string sep;
      for (std::size_t i = 2; i < e.size(); ++i) {
        if (e[i] == '\\' && i + 1 < e.size()) ++i;
        sep += e[i];
      }
      out.emplace_back(std::move(sep));
    } else if (n == 0) {
      out.emplace_back(e);
    } else {
      const std::size_t comma = e.find(',');
      const auto first = read_u32(std::string_view(e).substr(0, comma));
      if (!first) continue;
      std::optional<uint32_t> second;
      if (comma != std::string::npos) {
        const std::string_view rest = std::string_view(e).substr(comma + 1);
        second = read_u32(rest.substr(0, rest.find(',')));
      }
      out.emplace_back(VCardJsPosition{*first, second.value_or(0)});
    }
  }
  return out;
}

template <class E, std::size_t N>
VCardParameterValue word_or_text(const std::string_view (&words)[N], Token& t) {
  if (auto v = word<E>(words, t.bytes())) return *v;
  return std::move(t).into_text();
}

void interpret_parameter_vcard_parser(Parser& p, Token& name, std::vector<Token>& values, VCardLineState& line) {
  if (name.empty()) return;
  const auto id = generic::calendar::find_word(kVCardParameterNames, name.bytes());
  if (id) {
    const auto pname = VCardParameterName::fixed(*id);
    if (values.empty()) {
      line.params.push_back({pname, VCardParamNull{}});
      return;
    }
    Token& last = values.back();
    switch (*id) {
      case VCardParameterName::kValue:
        for (auto& v : values) {
          if (auto t = word<VT>(kVCardValueTypeNames, v.bytes())) {
            line.value_types.emplace_back(*t);
          } else {
            line.value_types.emplace_back(std::move(v).into_text());
          }
        }
        return;
      case VCardParameterName::kPref:
      case VCardParameterName::kIndex: {
        auto n = std::move(last).into_integer_lenient();
        if (n) {
          line.params.push_back({pname, VCardParameterValue(std::in_place_index<1>, static_cast<uint32_t>(*n))});
        } else {
          line.params.push_back({pname, std::move(n.error())});
        }
        return;
      }
      case VCardParameterName::kType: {
        if (values.size() == 1 && !parse_vcard_type(last.bytes()) &&
            last.bytes().find(',') != std::string_view::npos) {
          const std::string_view all = last.bytes();
          std::size_t from = 0;
          for (;;) {
            const std::size_t comma = all.find(',', from);
            if (auto t = parse_vcard_type(all.substr(from, comma == std::string_view::npos ? comma : comma - from))) {
              line.params.push_back({pname, *t});
            }
            if (comma == std::string_view::npos) break;
            from = comma + 1;
          }
          return;
        }
        for (auto& v : values) {
          if (auto t = parse_vcard_type(v.bytes())) {
            line.params.push_back({pname, *t});
          } else {
            line.params.push_back({pname, std::move(v).into_text()});
          }
        }
        return;
      }
      case VCardParameterName::kCalscale:
        if (auto s = parse_calendar_scale(last.bytes())) {
          line.params.push_back({pname, *s});
        } else {
          line.params.push_back({pname, std::move(last).into_text()});
        }
        return;
      case VCardParameterName::kLevel:
        line.params.push_back({pname, word_or_text<VCardLevel>(kVCardLevelWords, last)});
        return;
      case VCardParameterName::kPhonetic:
        line.params.push_back({pname, word_or_text<VCardPhonetic>(kVCardPhoneticWords, last)});
        return;
      case VCardParameterName::kDerived:
        if (auto b = parse_boolean(last.bytes())) {
          line.params.push_back({pname, VCardParameterValue(std::in_place_index<3>, *b)});
        } else {
          line.params.push_back({pname, std::move(last).into_text()});
        }
        return;
      case VCardParameterName::kCreated: {
        ByteCursor cursor(last.bytes());
        PartialDateTime t;
        PartialDateTime::parse_timestamp(cursor, t, true);
        if (t.year && t.month && t.day && t.hour && t.minute) {
          int64_t s = days_from_civil(*t.year, *t.month, *t.day) * 86400 + int64_t{*t.hour} * 3600 +
                      int64_t{*t.minute} * 60 + t.second.value_or(0);
          const int64_t offset = int64_t{t.tz_hour.value_or(0)} * 3600 + int64_t{t.tz_minute.value_or(0)} * 60;
          s += t.tz_minus ? offset : -offset;
          line.params.push_back({pname, VCardTimestamp{s}});
        } else {
          line.params.push_back({pname, std::move(last).into_text()});
        }
        return;
      }
      case VCardParameterName::kJscomps:
        if (auto comps = read_jscomps(p.input(), values.front().start, last.end)) {
          line.params.push_back({pname, std::move(*comps)});
        }
        return;
      default:
        for (auto& v : values) line.params.push_back({pname, std::move(v).into_text()});
        return;
    }
  }
  const std::string_view n = name.bytes();
  if (values.empty()) {
    if (auto t = parse_vcard_type(n)) {
      line.params.push_back({VCardParameterName::fixed(VCardParameterName::kType), *t});
      return;
    }
  }
  if (equal_ignoring_ascii_case(n, "charset")) {
    for (auto& v : values) line.charset = std::move(v).into_text();
    return;
  }
  if (equal_ignoring_ascii_case(n, "encoding")) {
    for (auto& v : values) line.encoding = parse_encoding(v.bytes());
    return;
  }
  if (equal_ignoring_ascii_case(n, "base64") && !line.encoding) {
    line.encoding = Encoding::Base64;
    return;
  }
  const auto pname = VCardParameterName::free_form(std::move(name).into_text());
  if (values.empty()) {
    line.params.push_back({pname, VCardParamNull{}});
    return;
  }
  for (auto& v : values) line.params.push_back({pname, std::move(v).into_text()});
}

TokenStop read_parameters_vcard_parser(Parser& p, VCardLineState& line) {
  TokenStop stop = TokenStop::Semicolon;
  while (stop == TokenStop::Semicolon) {
    param_name_switches(p);
    auto name = p.token();
    if (!name) return TokenStop::LineEnd;
    stop = name->stop;
    if (stop == TokenStop::Comma || stop == TokenStop::Dot) {
      stop = drop_until_vcard_parser(p, {TokenStop::Colon, TokenStop::Semicolon, TokenStop::Equal});
    }
    p.tokens.clear();
    if (stop == TokenStop::Equal) {
      param_value_switches(p);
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
    interpret_parameter_vcard_parser(p, *name, p.tokens, line);
    p.tokens.clear();
  }
  return stop;
}

std::optional<PartialDateTime> read_date_and_or_time(std::string_view b) {
  ByteCursor cursor(b);
  PartialDateTime t;
  PartialDateTime::parse_vcard_date(cursor, t);
  if (cursor.peek() == 'T' || cursor.peek() == 't') {
    cursor.next();
    PartialDateTime::parse_vcard_time(cursor, t, false);
  }
  if (t.has_any_part()) return t;
  return std::nullopt;
}

// Converts one value's text by its type; none when it does not read.
std::optional<VCardValue> convert(VT type, std::string_view b, bool legacy) {
  auto pdt = [](const PartialDateTime& t) -> std::optional<VCardValue> {
    if (t.has_any_part()) return VCardValue(t);
    return std::nullopt;
  };
  if (legacy && (type == VT::Date || type == VT::DateAndOrTime || type == VT::DateTime || type == VT::Time)) {
    ByteCursor cursor(b);
    PartialDateTime t;
    if (PartialDateTime::parse_iso_date_time(cursor, t)) return VCardValue(t);
    if (auto v = read_date_and_or_time(b)) return VCardValue(*v);
    return std::nullopt;
  }
  switch (type) {
    case VT::Boolean:
      return VCardValue(std::in_place_index<3>, equal_ignoring_ascii_case(b, "true"));
    case VT::Integer: {
      Token t;
      t.slice = b;
      auto n = std::move(t).into_integer();
      if (n) return VCardValue(std::in_place_index<1>, *n);
      return std::nullopt;
    }
    case VT::Float: {
      std::string_view s = b;
      if (!s.empty() && s.front() == '+') s.remove_prefix(1);
      double v = 0;
      const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) {
        return VCardValue(std::in_place_index<2>, v);
      }
      return std::nullopt;
    }
    case VT::Uri:
      if (auto d = parse_data_uri(b)) return VCardValue(std::move(*d));
      return std::nullopt;
    case VT::Date: {
      ByteCursor cursor(b);
      PartialDateTime t;
      PartialDateTime::parse_vcard_date(cursor, t);
      return pdt(t);
    }
    case VT::DateAndOrTime:
      if (auto v = read_date_and_or_time(b)) return VCardValue(*v);
      return std::nullopt;
    case VT::DateTime: {
      ByteCursor cursor(b);
      PartialDateTime t;
      PartialDateTime::parse_vcard_date_part(cursor, t);
      if (cursor.peek() == 'T' || cursor.peek() == 't') {
        cursor.next();
        PartialDateTime::parse_vcard_time(cursor, t, true);
      }
      return pdt(t);
    }
    case VT::Time: {
      ByteCursor cursor(b);
      PartialDateTime t;
      PartialDateTime::parse_vcard_time(cursor, t, false);
      return pdt(t);
    }
    case VT::Timestamp: {
      ByteCursor cursor(b);
      PartialDateTime t;
      if (PartialDateTime::parse_timestamp(cursor, t, !legacy)) return VCardValue(t);
      if (!legacy) return std::nullopt;
      ByteCursor again(b);
      PartialDateTime iso;
      if (PartialDateTime::parse_iso_date_time(again, iso)) return VCardValue(iso);
      return std::nullopt;
    }
    case VT::UtcOffset: {
      if (legacy) {
        ByteCursor cursor(b);
        PartialDateTime t;
        if (PartialDateTime::parse_legacy_utc_offset(cursor, t)) return VCardValue(t);
      }
      Token tok;
      tok.slice = b;
      auto o = std::move(tok).into_utc_offset();
      if (o) return VCardValue(*o);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

void read_values_vcard_parser(Parser& p, const VCardProperty& property, VCardLineState& line, bool& legacy,
                 std::vector<VCardValue>& values) {
  const auto [default_type, separator] = value_format(property);
  switch (separator) {
    case VCardValueSeparator::CommaList:
      p.set_switches(false, false, true, false, false, false, false, false, true, false);
      break;
    case VCardValueSeparator::Components:
      p.set_switches(false, true, false, false, false, false, false, false, false, false);
      break;
    case VCardValueSeparator::ComponentLists:
      p.set_switches(false, true, true, false, false, false, false, false, false, false);
      break;
    default:
      p.all_switches_off();
      break;
  }
  if (line.encoding == Encoding::QuotedPrintable) p.qp_soft_breaks = true;
  if (line.encoding == Encoding::Base64) {
    p.all_switches_off();
    p.base64_continuation = true;
  }
  std::size_t index = 0;
  std::size_t next_type = 0;
  bool previous_comma = false;
  while (auto t = p.token()) {
    const bool last = t->stop == TokenStop::LineEnd;
    const bool comma_before = previous_comma;
    previous_comma = t->stop == TokenStop::Comma;
    const std::size_t i = index++;

    std::optional<std::string> decoded;
    if (line.encoding) {
      decoded = *line.encoding == Encoding::QuotedPrintable ? decode_quoted_printable(t->bytes())
                                                             : decode_base64(t->bytes());
      if (decoded) {
        std::optional<std::string> converted;
        if (line.charset) {
          converted = decode_charset(*line.charset, *decoded);
        } else if (*line.encoding == Encoding::QuotedPrintable) {
          converted = decode_charset("iso-8859-1", *decoded);
        }
        if (converted) {
          decoded = std::move(converted);
        } else if (!platform::text::is_valid_utf8(*decoded)) {
          values.emplace_back(Data{std::nullopt, std::move(*decoded)});
          if (last) break;
          continue;
        }
      }
    }
    const std::string_view b = decoded ? std::string_view(*decoded) : t->bytes();
    auto text = [&] { return platform::text::lossy_utf8(b); };

    VT type = default_type;
    if (default_type == VT::Kind || default_type == VT::Sex || default_type == VT::GramGender) {
      if (i == 0) {
        std::optional<VCardValue> match;
        if (default_type == VT::Kind && b.size() >= 3 && b.size() <= 11) {
          if (auto k = word<VCardKind>(kVCardKindWords, b)) match = VCardValue(*k);
        } else if (default_type == VT::Sex && b.size() == 1) {
          if (auto s = word<VCardSex>(kVCardSexWords, b)) match = VCardValue(*s);
        } else if (default_type == VT::GramGender && b.size() >= 6 && b.size() <= 9) {
          if (auto g = word<VCardGramGender>(kVCardGramGenderWords, b)) match = VCardValue(*g);
        }
        if (match) {
          values.push_back(std::move(*match));
          if (last) break;
          continue;
        }
      }
      type = VT::Text;
    }
    if (next_type < line.value_types.size()) {
      const auto& item = line.value_types[next_type++];
      type = std::holds_alternative<VT>(item) ? std::get<VT>(item) : VT::Text;
    }

    std::optional<VCardValue> value;
    if (type != VT::Text && type != VT::LanguageTag) value = convert(type, b, legacy);
    if (!value) {
      std::string s = text();
      if (type == VT::Text && property.id == VCardProperty::kVersion && !legacy && !s.empty() &&
          (s[0] == '1' || s[0] == '2' || s[0] == '3')) {
        legacy = true;
      }
      value = VCardValue(VCardText{std::move(s)});
    }
    if (separator == VCardValueSeparator::ComponentLists && comma_before && !values.empty() &&
        std::holds_alternative<VCardText>(*value)) {
      VCardValue& prev = values.back();
      if (auto* pt = std::get_if<VCardText>(&prev)) {
        VCardComponent c{{std::move(pt->text), std::move(std::get<VCardText>(*value).text)}};
        prev = std::move(c);
        if (last) break;
        continue;
      }
      if (auto* pc = std::get_if<VCardComponent>(&prev)) {
        pc->texts.push_back(std::move(std::get<VCardText>(*value).text));
        if (last) break;
        continue;
      }
    }
    values.push_back(std::move(*value));
    if (last) break;
  }
}

void complete_entry_vcard_parser(VCardEntry& entry, VCardLineState& line, bool legacy) {
  for (auto& item : line.value_types) {
    VCardParameterValue v = std::holds_alternative<VT>(item) ? VCardParameterValue(std::get<VT>(item))
                                                             : VCardParameterValue(std::get<std::string>(item));
    line.params.push_back({VCardParameterName::fixed(VCardParameterName::kValue), std::move(v)});
  }
  entry.params = std::move(line.params);
  if (!legacy) return;
  bool needs_type = false;
  for (const auto& v : entry.values) {
    if (const auto* d = std::get_if<Data>(&v); d && !d->content_type) needs_type = true;
  }
  if (!needs_type) return;
  std::optional<std::string> type;
  for (const auto& param : entry.params) {
    const auto* text = std::get_if<std::string>(&param.value);
    if (!text) continue;
    if (param.name.id == VCardParameterName::kType) {
      type = legacy_media_type(entry.name.as_str(), *text);
    } else if (param.name.id == VCardParameterName::kMediatype) {
      type = platform::text::ascii_lowercase(*text);
    }
    if (type) break;
  }
  if (!type) return;
  for (auto& v : entry.values) {
    if (auto* d = std::get_if<Data>(&v); d && !d->content_type) d->content_type = *type;
  }
}

}  // namespace

Entry parse_vcard(Parser& p) {
  VCard card;
  bool legacy = false;
  auto ended_early = [&]() -> Entry {
    if (p.strict) return Entry{UnterminatedComponent{"BEGIN"}};
    return Entry{std::move(card)};
  };
  for (;;) {
    name_switches(p);
    auto name = p.token();
    if (!name) return ended_early();
    VCardLineState line;
    VCardEntry entry;
    if (name->stop == TokenStop::Dot) {
      entry.group = std::move(*name).into_text();
      name = p.token();
      if (!name) return ended_early();
    }
    TokenStop stop = name->stop;
    if (stop == TokenStop::LineEnd) {
      if (p.strict && !name->empty()) return Entry{InvalidLine{std::move(*name).into_text()}};
      continue;
    }
    if (stop == TokenStop::Semicolon) {
      stop = read_parameters_vcard_parser(p, line);
    } else if (stop != TokenStop::Colon) {
      stop = drop_until_vcard_parser(p, {TokenStop::Colon});
    }
    if (name->empty()) {
      if (stop != TokenStop::LineEnd) drop_until_vcard_parser(p, {});
      continue;
    }
    if (stop != TokenStop::Colon && stop != TokenStop::LineEnd) stop = drop_until_vcard_parser(p, {TokenStop::Colon});
    auto property = VCardProperty::parse(name->bytes());
    entry.name = property ? std::move(*property) : VCardProperty::free_form(std::move(*name).into_text());

    if (stop == TokenStop::LineEnd) {
      entry.values.emplace_back(VCardText{});
      complete_entry_vcard_parser(entry, line, legacy);
      card.entries.push_back(std::move(entry));
      continue;
    }
    if (value_format(entry.name).second == VCardValueSeparator::Skip) {
      p.all_switches_off();
      p.token();
      if (entry.name.id == VCardProperty::kEnd) return Entry{std::move(card)};
      return ended_early();
    }
    read_values_vcard_parser(p, entry.name, line, legacy, entry.values);
    complete_entry_vcard_parser(entry, line, legacy);
    card.entries.push_back(std::move(entry));
  }
}

}  // namespace v016::quillet
