// Parser::vcard: reads one contact card after its BEGIN line, for vCard
// 2.1, 3.0 and 4.0 alike. Unknown names and keywords stay text, values that
// do not read as their kind stay text; a VERSION starting with 1, 2 or 3
// switches the date readers and the media-type completion of binary values
// to the older rules for the rest of the card.
#include <algorithm>
#include <chrono>

#include "generic/calendar/names.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"
#include "v1/quillet/entry.h"

namespace v1::quillet {
namespace {

using namespace stop_sets;
using platform::text::equal_ignoring_ascii_case;
using P = VCardParameterName;

struct VCardLineState {
  std::optional<std::string> group;
  VCardProperty name;
  std::vector<VCardParameter> params;
  // VALUE kinds in order: a known kind or the text as written.
  std::vector<std::variant<VCardValueType, std::string>> value_types;
  std::optional<std::string> charset;
  std::optional<VCardEncoding> encoding;
};

std::optional<int64_t> unix_seconds(const PartialDateTime& t) {
  if (!t.year || !t.month || !t.day || !t.hour || !t.minute) return std::nullopt;
  using namespace std::chrono;
  const auto days = sys_days(year_month_day(year(*t.year), month(*t.month), day(*t.day)));
  int64_t s = days.time_since_epoch().count() * 86400 + *t.hour * 3600 + *t.minute * 60 + t.second.value_or(0);
  const int64_t offset = t.tz_hour.value_or(0) * 3600 + t.tz_minute.value_or(0) * 60;
  return t.tz_minus ? s + offset : s - offset;
}

// JSCOMPS from the raw value text: unfolded, split at ";".
std::vector<VCardJsComp> read_jscomps(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    if (raw[i] == '\n') {
      if (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t')) ++i;
      continue;
    }
    text += raw[i];
  }
  // Every text of the model is UTF-8: ill-formed bytes become U+FFFD before
  // the separators are cut out.
  if (!platform::text::is_valid_utf8(text)) text = platform::text::lossy_utf8(text);
  auto read_u32 = [](std::string_view s) -> std::optional<uint32_t> {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (const char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<uint64_t>(c - '0');
      if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
  };
  std::vector<VCardJsComp> out;
  std::size_t from = 0;
  bool first = true;
  for (;;) {
    const std::size_t semi = text.find(';', from);
    const std::string_view piece =
        std::string_view(text).substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    if (piece.starts_with("s,")) {
      std::string sep;
      for (std::size_t i = 2; i < piece.size(); ++i) {
        if (piece[i] == '\\' && i + 1 < piece.size()) ++i;
        sep += piece[i];
      }
      out.emplace_back(VCardJsSeparator{std::move(sep)});
    } else if (first) {
      out.emplace_back(VCardJsSeparator{std::string(piece)});
    } else {
      const std::size_t comma = piece.find(',');
      const auto a = read_u32(piece.substr(0, comma));
      std::optional<uint32_t> b = 0;
      if (comma != std::string_view::npos) b = read_u32(piece.substr(comma + 1));
      if (a && b) out.emplace_back(VCardJsPosition{*a, *b});
    }
    first = false;
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  return out;
}

VCardParameterValue type_or_text(std::string text) {
  if (const auto t = find_vcard_type(text)) return *t;
  return text;
}

// One known parameter with its values (`pending`), by the parameter's kind.
void add_known_parameter(Parser& parser, VCardLineState& line, VCardParameterName name) {
  auto& values = parser.pending;
  auto add = [&](VCardParameterValue v) { line.params.push_back(VCardParameter{name, std::move(v)}); };
  if (values.empty()) {
    add(VCardNull{});
    return;
  }
  Token& last = values.back();
  switch (name.id) {
    case P::kValue:
      for (auto& v : values) {
        if (const auto k = find_vcard_value_type(v.text())) {
          line.value_types.emplace_back(*k);
        } else {
          line.value_types.emplace_back(std::move(v).into_text());
        }
      }
      return;
    case P::kPref:
    case P::kIndex: {
      auto r = std::move(last).to_integer_lenient();
      if (r) {
        add(static_cast<uint32_t>(static_cast<uint64_t>(*r)));
      } else {
        add(std::move(r.error()));
      }
      return;
    }
    case P::kType:
      for (auto& v : values) {
        const std::string_view text = v.text();
        if (find_vcard_type(text)) {
          add(*find_vcard_type(text));
        } else if (text.find(',') != std::string_view::npos) {
          std::size_t from = 0;
          for (;;) {
            const std::size_t comma = text.find(',', from);
            const std::string_view piece = platform::text::trim_white_space(
                text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
            if (!piece.empty()) add(type_or_text(platform::text::lossy_utf8(piece)));
            if (comma == std::string_view::npos) break;
            from = comma + 1;
          }
        } else {
          add(std::move(v).into_text());
        }
      }
      return;
    case P::kCalscale: {
      auto r = std::move(last).to_calendar_scale();
      if (r) {
        add(*r);
      } else {
        add(std::move(r.error()));
      }
      return;
    }
    case P::kLevel:
      if (const auto l = find_vcard_level(last.text())) {
        add(*l);
      } else {
        add(std::move(last).into_text());
      }
      return;
    case P::kPhonetic:
      if (const auto p = find_vcard_phonetic(last.text())) {
        add(*p);
      } else {
        add(std::move(last).into_text());
      }
      return;
    case P::kCreated:
      if (const auto s = unix_seconds(read_compact_date_time(last.text(), false).first)) {
        add(VCardTimestamp{*s});
      } else {
        add(std::move(last).into_text());
      }
      return;
    case P::kDerived:
      if (const auto b = generic::calendar::parse_boolean(last.text())) {
        add(*b);
      } else {
        add(std::move(last).into_text());
      }
      return;
    case P::kJscomps: {
      const std::string_view raw =
          last.empty() ? std::string_view() : parser.input().substr(last.start, last.end - last.start + 1);
      add(read_jscomps(raw));
      return;
    }
    default:
      for (auto& v : values) add(std::move(v).into_text());
      return;
  }
}

// Decides one parameter from its name and the values in `pending`.
void decide_parameter(Parser& parser, VCardLineState& line, Token& name) {
  const std::string_view n = name.text();
  auto& values = parser.pending;
  if (const auto known = VCardParameterName::find(n)) {
    add_known_parameter(parser, line, *known);
  } else if (values.empty() && n.size() >= 2 && n.size() <= 12 && find_vcard_type(n)) {
    line.params.push_back(VCardParameter{P::known(P::kType), *find_vcard_type(n)});
  } else if (equal_ignoring_ascii_case(n, "charset")) {
    if (!values.empty()) line.charset = std::move(values.back()).into_text();
  } else if (equal_ignoring_ascii_case(n, "encoding")) {
    if (!values.empty()) {
      const std::string_view v = values.back().text();
      line.encoding = v.size() >= 1 && v.size() <= 16 ? find_encoding(v) : std::nullopt;
    }
  } else if (equal_ignoring_ascii_case(n, "base64") && !line.encoding) {
    line.encoding = VCardEncoding::Base64;
  } else if (n.empty() || equal_ignoring_ascii_case(n, "base64")) {
    // Discarded with its values.
  } else {
    const std::string other = platform::text::lossy_utf8(n);
    if (values.empty()) line.params.push_back(VCardParameter{P::named(other), VCardNull{}});
    for (auto& v : values) line.params.push_back(VCardParameter{P::named(other), std::move(v).into_text()});
  }
  values.clear();
}

bool has_any(const PartialDateTime& t) { return t.has_any_part(); }

// A date or time kind by the readers of vCard 4 or of older cards.
std::optional<PartialDateTime> read_date_kind(VCardValueType kind, Token& token, bool legacy) {
  const std::string_view text = token.text();
  using K = VCardValueType;
  if (legacy) {
    if (kind == K::Timestamp) {
      PartialDateTime t;
      ByteCursor c(text);
      if (PartialDateTime::parse_timestamp(c, t, false)) return t;
      PartialDateTime u;
      ByteCursor d(text);
      if (PartialDateTime::parse_iso_date_time(d, u)) return u;
      return std::nullopt;
    }
    if (kind == K::UtcOffset) {
      PartialDateTime t;
      ByteCursor c(text);
      if (PartialDateTime::parse_legacy_utc_offset(c, t)) return t;
      Token copy;
      copy.view = text;
      auto r = std::move(copy).to_utc_offset();
      if (r) return *r;
      return std::nullopt;
    }
    PartialDateTime t;
    ByteCursor c(text);
    if (PartialDateTime::parse_iso_date_time(c, t)) return t;
    auto r = vcard::read_date_and_or_time(text);
    if (r) return *r;
    return std::nullopt;
  }
  PartialDateTime t;
  ByteCursor c(text);
  switch (kind) {
    case K::Date:
      vcard::read_date(c, t);
      break;
    case K::Time:
      PartialDateTime::parse_vcard_time(c, t, false);
      break;
    case K::DateTime:
      PartialDateTime::parse_vcard_date_part(c, t);
      if (c.peek() == 'T' || c.peek() == 't') {
        c.next();
        PartialDateTime::parse_vcard_time(c, t, true);
      }
      break;
    case K::DateAndOrTime: {
      auto r = vcard::read_date_and_or_time(text);
      if (r) return *r;
      return std::nullopt;
    }
    case K::Timestamp: {
      auto [ts, complete] = read_compact_date_time(text, true);
      if (complete) return ts;
      return std::nullopt;
    }
    default: {
      Token copy;
      copy.view = text;
      auto r = std::move(copy).to_utc_offset();
      if (r) return *r;
      return std::nullopt;
    }
  }
  if (has_any(t)) return t;
  return std::nullopt;
}

// One value token read as `kind`.
VCardValue read_value(VCardValueType kind, const VCardProperty& property,
                      Token& token, bool& legacy) {
  using K = VCardValueType;
  switch (kind) {
    case K::Boolean:
      return VCardValue{equal_ignoring_ascii_case(token.text(), "true")};
    case K::Integer: {
      auto r = std::move(token).to_integer();
      if (r) return VCardValue{*r};
      return VCardValue{VCardText{std::move(r.error())}};
    }
    case K::Float: {
      auto r = std::move(token).to_float();
      if (r) return VCardValue{*r};
      return VCardValue{VCardText{std::move(r.error())}};
    }
    case K::Uri:
      if (auto d = Data::from_uri(token.text())) return VCardValue{Box<Data>(std::move(*d))};
      return VCardValue{VCardText{std::move(token).into_text()}};
    case K::Date:
    case K::Time:
    case K::DateTime:
    case K::DateAndOrTime:
    case K::Timestamp:
    case K::UtcOffset:
      if (auto t = read_date_kind(kind, token, legacy)) return VCardValue{*t};
      return VCardValue{VCardText{std::move(token).into_text()}};
    default: {
      std::string text = std::move(token).into_text();
      if (kind == K::Text && property.id == VCardProperty::kVersion && !legacy && !text.empty() &&
          (text[0] == '1' || text[0] == '2' || text[0] == '3')) {
        legacy = true;
      }
      return VCardValue{VCardText{std::move(text)}};
    }
  }
}

// Appends `value`, joining a comma-separated text to the component before
// it in the Structured layout.
void push_value(std::vector<VCardValue>& values, VCardValue value, bool joins) {
  if (joins && !values.empty() && std::holds_alternative<VCardText>(value.value)) {
    auto& last = values.back().value;
    std::string text = std::move(std::get<VCardText>(value.value).text);
    if (auto* t = std::get_if<VCardText>(&last)) {
      last = VCardComponent{{std::move(t->text), std::move(text)}};
      return;
    }
    if (auto* c = std::get_if<VCardComponent>(&last)) {
      c->texts.push_back(std::move(text));
      return;
    }
    value.value = VCardText{std::move(text)};
  }
  values.push_back(std::move(value));
}

StopSet value_stop_set(VCardValueLayout layout) {
  switch (layout) {
    case VCardValueLayout::CommaList:
      return kCommaList;
    case VCardValueLayout::SemicolonList:
      return kSemicolonList;
    case VCardValueLayout::Structured:
      return kStructured;
    default:
      return kWholeLine;
  }
}

bool keeps_bytes(const VCardProperty& p, const VCardLineState& line) {
  switch (p.id) {
    case VCardProperty::kPhoto:
    case VCardProperty::kLogo:
    case VCardProperty::kSound:
    case VCardProperty::kKey:
      return true;
    case VCardProperty::kOther:
      return !line.charset;
    default:
      return false;
  }
}

}  // namespace

Entry Parser::vcard() {
  std::vector<VCardEntry> entries;
  bool legacy = false;
  const uint64_t hint = std::max<uint64_t>((input().size() - std::min<uint64_t>(position(), input().size())) / 32, 4);
  bool reserved = false;
  auto store = [&](VCardLineState& line, std::vector<VCardValue> values) {
    if (!reserved) {
      const uint64_t k = std::min<uint64_t>({hint, reserve_budget, 32});
      entries.reserve(k);
      reserve_budget -= k;
      reserved = true;
    }
    for (auto& vt : line.value_types) {
      VCardParameterValue v = std::holds_alternative<VCardValueType>(vt)
                                  ? VCardParameterValue(std::get<VCardValueType>(vt))
                                  : VCardParameterValue(std::move(std::get<std::string>(vt)));
      line.params.push_back(VCardParameter{P::known(P::kValue), std::move(v)});
    }
    if (legacy) {
      std::optional<std::string> media;
      for (const auto& p : line.params) {
        const auto* text = std::get_if<std::string>(&p.value);
        if (text == nullptr) continue;
        if (p.name.id == P::kType) {
          media = vcard::legacy_media_type(line.name.as_str(), *text);
        } else if (p.name.id == P::kMediatype) {
          media = platform::text::ascii_lowercase(*text);
        }
        if (media) break;
      }
      if (media) {
        for (auto& v : values) {
          if (auto* d = std::get_if<Box<Data>>(&v.value); d && !(*d)->content_type) (*d)->content_type = media;
        }
      }
    }
    entries.push_back(VCardEntry{std::move(line.group), std::move(line.name), std::move(line.params),
                                 std::move(values)});
  };
  auto end_of_input = [&]() -> Entry {
    if (strict) return Entry{UnterminatedComponent{"BEGIN"}};
    return Entry{VCard{std::move(entries)}};
  };
  auto skip_line = [&](TokenStop last) {
    while (last != TokenStop::LineEnd) {
      auto t = token();
      if (!t) return;
      last = t->stop;
    }
  };

  for (;;) {
    VCardLineState line;
    stop_set = kGroupedNames;
    auto name = token();
    if (!name) return end_of_input();
    if (name->stop == TokenStop::Dot) {
      line.group = std::move(*name).into_text();
      stop_set = kNames;
      name = token();
      if (!name) return end_of_input();
    }
    if (name->stop == TokenStop::LineEnd) {
      if (name->empty()) continue;
      if (strict) return Entry{InvalidLine{std::move(*name).into_text()}};
      continue;
    }
    TokenStop last = name->stop;
    // Parameters.
    while (last == TokenStop::Semicolon) {
      stop_set = kNames;
      auto pname = token();
      if (!pname) {
        last = TokenStop::LineEnd;
        break;
      }
      last = pname->stop;
      while (last == TokenStop::Comma || last == TokenStop::Dot) {
        auto t = token();
        last = t ? t->stop : TokenStop::LineEnd;
      }
      if (last == TokenStop::Equals) {
        stop_set = kParameterValue;
        for (;;) {
          auto v = token();
          if (!v) {
            last = TokenStop::LineEnd;
            break;
          }
          last = v->stop;
          pending.push_back(std::move(*v));
          if (last != TokenStop::Comma) break;
        }
      }
      decide_parameter(*this, line, *pname);
    }
    while (last != TokenStop::Colon && last != TokenStop::LineEnd) {
      auto t = token();
      last = t ? t->stop : TokenStop::LineEnd;
    }
    const std::string_view n = name->text();
    if (n.empty()) {
      skip_line(last);
      continue;
    }
    if (auto known = VCardProperty::find(n)) {
      line.name = std::move(*known);
    } else {
      line.name = VCardProperty{VCardProperty::kOther, std::move(*name).into_text()};
    }
    const auto info = line.name.value_info();
    if (last == TokenStop::LineEnd) {
      std::vector<VCardValue> values;
      values.push_back(VCardValue{VCardText{}});
      store(line, std::move(values));
      continue;
    }
    if (info.layout == VCardValueLayout::Bound) {
      stop_set = kWholeLine;
      skip_line(TokenStop::Colon);
      if (line.name.id == VCardProperty::kEnd) return Entry{VCard{std::move(entries)}};
      if (strict) return Entry{UnterminatedComponent{"BEGIN"}};
      return Entry{VCard{std::move(entries)}};
    }
    std::vector<VCardValue> values;
    if (info.layout == VCardValueLayout::CommaList || info.layout == VCardValueLayout::SemicolonList) {
      values.reserve(4);
    } else if (info.layout == VCardValueLayout::Structured) {
      values.reserve(8);
    }
    if (line.encoding == VCardEncoding::Base64) {
      stop_set = stop_bits::kBackslash | stop_bits::kBase64;
    } else {
      stop_set = value_stop_set(info.layout);
      if (line.encoding == VCardEncoding::QuotedPrintable) stop_set |= stop_bits::kQuotedPrintable;
    }
    bool previous_comma = false;
    for (std::size_t i = 0;; ++i) {
      std::optional<std::string> pre;
      auto t = line.encoding == VCardEncoding::Base64 ? read_base64_value(pre) : token();
      if (!t) break;
      const TokenStop stop = t->stop;
      const bool joins = info.layout == VCardValueLayout::Structured && previous_comma;
      previous_comma = stop == TokenStop::Comma;
      if (line.encoding) {
        DecodeContext ctx{line.charset, *line.encoding,
                          *line.encoding == VCardEncoding::Base64 && keeps_bytes(line.name, line)};
        auto decoded = decode_value(ctx, t->text(), stop == TokenStop::LineEnd, pre ? &*pre : nullptr);
        if (decoded && decoded->kind == Decoded::Kind::Binary) {
          push_value(values, VCardValue{Box<Data>(Data{std::nullopt, std::move(decoded->value)})}, false);
          if (stop == TokenStop::LineEnd) break;
          continue;
        }
        if (decoded) {
          Token text;
          text.owned = true;
          text.owned_text = std::move(decoded->value);
          text.stop = stop;
          *t = std::move(text);
        }
      }
      using K = VCardValueType;
      std::optional<VCardValue> keyword;
      if (i == 0) {
        if (info.type == K::Kind) {
          if (const auto k = find_vcard_kind(t->text())) keyword = VCardValue{*k};
        } else if (info.type == K::Sex) {
          if (const auto s = find_vcard_sex(t->text())) keyword = VCardValue{*s};
        } else if (info.type == K::GramGender) {
          if (const auto g = find_vcard_gram_gender(t->text())) keyword = VCardValue{*g};
        }
      }
      if (keyword) {
        push_value(values, std::move(*keyword), false);
      } else {
        K kind = info.type;
        if (i < line.value_types.size()) {
          const auto* k = std::get_if<K>(&line.value_types[i]);
          kind = k ? *k : K::Text;
        }
        if (kind == K::Kind || kind == K::Sex || kind == K::GramGender) kind = K::Text;
        push_value(values, read_value(kind, line.name, *t, legacy), joins);
      }
      if (stop == TokenStop::LineEnd) break;
    }
    store(line, std::move(values));
  }
}

}  // namespace v1::quillet
