#include "generic/registry/json_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "platform/text/utf8.h"

namespace generic::registry::json_text {

using platform::json::Json;

namespace {

constexpr std::size_t kMaxDepth = 127;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<char> Scanner::peek() {
  while (index_ < text_.size() && is_space(text_[index_])) ++index_;
  if (index_ == text_.size()) return std::nullopt;
  return text_[index_];
}

ReadError Scanner::at(std::string message, std::size_t index) const {
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i < index && i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return ReadError::custom(fmt::format("{} at line {} column {}", message, line, column));
}

ReadError Scanner::error(ReadError e) const { return at(std::move(e.message), index_); }

ReadError Scanner::peek_error(std::string_view message) const {
  return at(std::string(message), std::min(index_ + 1, text_.size()));
}

std::optional<ReadError> Scanner::ident(std::string_view rest) {
  for (char want : rest) {
    if (index_ == text_.size()) return error("EOF while parsing a value");
    const char c = text_[index_++];
    if (c != want) return error("expected ident");
  }
  return std::nullopt;
}

std::optional<ReadError> Scanner::enter() {
  if (++depth_ > kMaxDepth) return peek_error("recursion limit exceeded");
  eat();
  return std::nullopt;
}

std::expected<Json, ReadError> Scanner::number(bool negative) {
  const std::size_t start = negative ? index_ - 1 : index_;
  if (index_ == text_.size()) return std::unexpected(error("EOF while parsing a value"));
  const char first = text_[index_++];
  if (first == '0') {
    if (index_ < text_.size() && is_digit(text_[index_])) return std::unexpected(peek_error("invalid number"));
  } else if (is_digit(first)) {
    while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
  } else {
    return std::unexpected(error("invalid number"));
  }
  bool integral = true;
  if (index_ < text_.size() && text_[index_] == '.') {
    integral = false;
    ++index_;
    if (index_ == text_.size()) return std::unexpected(peek_error("EOF while parsing a value"));
    if (!is_digit(text_[index_])) return std::unexpected(peek_error("invalid number"));
    while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
  }
  if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
    integral = false;
    ++index_;
    if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    if (index_ == text_.size()) return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(text_[index_++])) return std::unexpected(error("invalid number"));
    while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
  }
  const std::string digits(text_.substr(start, index_ - start));
  if (integral) {
    const std::string_view magnitude = std::string_view(digits).substr(negative ? 1 : 0);
    unsigned __int128 v = 0;
    bool fits = magnitude.size() <= 20;
    for (char c : magnitude) {
      if (!fits) break;
      v = v * 10 + static_cast<unsigned>(c - '0');
      if (v > std::numeric_limits<std::uint64_t>::max()) fits = false;
    }
    if (fits && !negative) return Json(static_cast<std::uint64_t>(v));
    // A negative zero and negative numbers beyond the signed range read as
    // floating point, like numbers beyond the unsigned range.
    if (fits && negative && v != 0 && v <= (static_cast<unsigned __int128>(1) << 63))
      return Json(static_cast<std::int64_t>(-static_cast<__int128>(v)));
  }
  const double d = std::strtod(digits.c_str(), nullptr);
  if (std::isinf(d)) return std::unexpected(error("number out of range"));
  return Json(d);
}

std::optional<ReadError> Scanner::hex4(std::uint32_t& out) {
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return error("EOF while parsing a string");
  }
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[index_++];
    std::uint32_t v;
    if (is_digit(c)) v = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = static_cast<std::uint32_t>(c - 'A' + 10);
    else return error("invalid escape");
    out = out * 16 + v;
  }
  return std::nullopt;
}

std::expected<std::string, ReadError> Scanner::string_rest() {
  std::string out;
  for (;;) {
    if (index_ == text_.size()) return std::unexpected(error("EOF while parsing a string"));
    const char c = text_[index_++];
    if (c == '"') break;
    if (static_cast<unsigned char>(c) < 0x20)
      return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    if (c != '\\') {
      out += c;
      continue;
    }
    if (index_ == text_.size()) return std::unexpected(error("EOF while parsing a string"));
    const char e = text_[index_++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t cp;
        if (auto err = hex4(cp)) return std::unexpected(*err);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (index_ == text_.size()) return std::unexpected(error("EOF while parsing a string"));
          if (text_[index_] != '\\') return std::unexpected(error("unexpected end of hex escape"));
          ++index_;
          if (index_ == text_.size()) return std::unexpected(error("EOF while parsing a string"));
          if (text_[index_] != 'u') return std::unexpected(error("unexpected end of hex escape"));
          ++index_;
          std::uint32_t low;
          if (auto err = hex4(low)) return std::unexpected(*err);
          if (low < 0xDC00 || low > 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        platform::text::append_utf8(out, static_cast<char32_t>(cp));
        break;
      }
      default: return std::unexpected(error("invalid escape"));
    }
  }
  if (!platform::text::is_valid_utf8(out)) return std::unexpected(error("invalid unicode code point"));
  return out;
}

std::expected<Json, ReadError> Scanner::object() {
  if (auto err = enter()) return std::unexpected(*err);
  Json out = Json::object();
  bool first = true;
  for (;;) {
    auto more = next_member(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    eat();  // the key's opening quote
    auto key = string_rest();
    if (!key) return std::unexpected(key.error());
    if (auto err = colon()) return std::unexpected(*err);
    auto v = value();
    if (!v) return std::unexpected(v.error());
    out[*key] = std::move(*v);
  }
  eat();
  leave();
  return out;
}

std::expected<Json, ReadError> Scanner::array() {
  if (auto err = enter()) return std::unexpected(*err);
  Json out = Json::array();
  bool first = true;
  for (;;) {
    auto more = next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto v = value();
    if (!v) return std::unexpected(v.error());
    out.push_back(std::move(*v));
  }
  eat();
  leave();
  return out;
}

std::expected<Json, ReadError> Scanner::value() {
  auto c = peek();
  if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
  switch (*c) {
    case 'n':
      eat();
      if (auto err = ident("ull")) return std::unexpected(*err);
      return Json(nullptr);
    case 't':
      eat();
      if (auto err = ident("rue")) return std::unexpected(*err);
      return Json(true);
    case 'f':
      eat();
      if (auto err = ident("alse")) return std::unexpected(*err);
      return Json(false);
    case '-': eat(); return number(true);
    case '"': {
      eat();
      auto s = string_rest();
      if (!s) return std::unexpected(s.error());
      return Json(std::move(*s));
    }
    case '[': return array();
    case '{': return object();
    default:
      if (is_digit(*c)) return number(false);
      return std::unexpected(peek_error("expected value"));
  }
}

std::expected<std::string, ReadError> Scanner::string_value(std::string_view expected) {
  auto c = peek();
  if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
  if (*c == '"') {
    eat();
    return string_rest();
  }
  if (*c == '[' || *c == '{') {
    return std::unexpected(error(ReadError::invalid_type(*c == '[' ? Json::array() : Json::object(), expected)));
  }
  if (*c != 'n' && *c != 't' && *c != 'f' && *c != '-' && !is_digit(*c))
    return std::unexpected(peek_error("expected value"));
  auto v = value();
  if (!v) return std::unexpected(v.error());
  return std::unexpected(error(ReadError::invalid_type(*v, expected)));
}

std::expected<bool, ReadError> Scanner::next_member(bool& first) {
  auto c = peek();
  if (!c) return std::unexpected(peek_error("EOF while parsing an object"));
  if (*c == '}') return false;
  if (!first) {
    if (*c != ',') return std::unexpected(peek_error("expected `,` or `}`"));
    eat();
    c = peek();
  }
  first = false;
  if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
  if (*c == '}') return std::unexpected(peek_error("trailing comma"));
  if (*c != '"') return std::unexpected(peek_error("key must be a string"));
  return true;
}

std::optional<ReadError> Scanner::colon() {
  auto c = peek();
  if (!c) return peek_error("EOF while parsing an object");
  if (*c != ':') return peek_error("expected `:`");
  eat();
  return std::nullopt;
}

std::expected<bool, ReadError> Scanner::next_element(bool& first) {
  auto c = peek();
  if (!c) return std::unexpected(peek_error("EOF while parsing a list"));
  if (*c == ']') return false;
  if (!first) {
    if (*c != ',') return std::unexpected(peek_error("expected `,` or `]`"));
    eat();
    c = peek();
    if (!c) return std::unexpected(peek_error("EOF while parsing a value"));
    if (*c == ']') return std::unexpected(peek_error("trailing comma"));
  }
  first = false;
  return true;
}

std::optional<ReadError> Scanner::end_array() {
  auto c = peek();
  if (!c) return peek_error("EOF while parsing a list");
  if (*c != ']') return peek_error("trailing characters");
  eat();
  leave();
  return std::nullopt;
}

std::optional<ReadError> Scanner::end() {
  if (peek()) return peek_error("trailing characters");
  return std::nullopt;
}

namespace {

std::expected<std::uint16_t, ReadError> read_tag(Scanner& s, VariantOf variant_of) {
  auto name = s.string_value("variant identifier");
  if (!name) return std::unexpected(name.error());
  auto variant = variant_of(*name);
  if (!variant) return std::unexpected(s.error(std::move(variant.error())));
  return *variant;
}

// The next value, as a part of the body.
std::expected<TaggedPart, ReadError> scan_part(Scanner& s, std::string key) {
  s.peek();
  const std::size_t start = s.position();
  auto value = s.value();
  if (!value) return std::unexpected(value.error());
  TaggedPart part{std::move(key), std::move(*value), nullptr};
  if (part.value.is_object() || part.value.is_array()) {
    auto duplicates = std::make_shared<platform::json::DuplicateKeys>();
    auto again = platform::json::parse(s.text().substr(start, s.position() - start), *duplicates);
    if (again && !duplicates->empty()) {
      part.value = std::move(*again);
      part.duplicates = std::move(duplicates);
    }
  }
  return part;
}

std::expected<Tagged, ReadError> scan_tagged_object(Scanner& s, VariantOf variant_of) {
  if (auto err = s.enter()) return std::unexpected(*err);
  Tagged out;
  std::optional<std::uint16_t> tag;
  bool first = true;
  for (;;) {
    auto more = s.next_member(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    s.eat();
    auto key = s.string_rest();
    if (!key) return std::unexpected(key.error());
    if (*key == "@type") {
      if (tag) {
        s.peek();
        return std::unexpected(s.error(ReadError::duplicate_field("@type")));
      }
      if (auto err = s.colon()) return std::unexpected(*err);
      auto t = read_tag(s, variant_of);
      if (!t) return std::unexpected(t.error());
      tag = *t;
      continue;
    }
    if (auto err = s.colon()) return std::unexpected(*err);
    auto part = scan_part(s, std::move(*key));
    if (!part) return std::unexpected(part.error());
    out.parts.push_back(std::move(*part));
  }
  s.eat();
  s.leave();
  if (!tag) return std::unexpected(s.error(ReadError::missing_field("@type")));
  out.variant = *tag;
  return out;
}

std::expected<Tagged, ReadError> scan_tagged_array(Scanner& s, VariantOf variant_of) {
  if (auto err = s.enter()) return std::unexpected(*err);
  Tagged out;
  out.array = true;
  bool first = true;
  auto more = s.next_element(first);
  if (!more) return std::unexpected(more.error());
  if (!*more) {
    if (auto err = s.end_array()) return std::unexpected(*err);
    return std::unexpected(s.error(ReadError::missing_field("@type")));
  }
  auto tag = read_tag(s, variant_of);
  if (!tag) return std::unexpected(tag.error());
  out.variant = *tag;
  for (;;) {
    more = s.next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto part = scan_part(s, {});
    if (!part) return std::unexpected(part.error());
    out.parts.push_back(std::move(*part));
  }
  if (auto err = s.end_array()) return std::unexpected(*err);
  return out;
}

}  // namespace

std::expected<Tagged, ReadError> scan_tagged(Scanner& s, VariantOf variant_of, std::string_view expected) {
  auto c = s.peek();
  if (!c) return std::unexpected(s.peek_error("EOF while parsing a value"));
  if (*c == '{') return scan_tagged_object(s, variant_of);
  if (*c == '[') return scan_tagged_array(s, variant_of);
  auto value = s.value();
  if (!value) return std::unexpected(value.error());
  return std::unexpected(s.error(ReadError::invalid_type(*value, expected)));
}

}  // namespace generic::registry::json_text
