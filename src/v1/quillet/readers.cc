// Readers of token texts (integers, floats, calendar scales, UTC offsets,
// compact date-times, "data:" URIs) and the decoders of transfer encodings
// and character sets.
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "generic/calendar/charset.h"
#include "generic/calendar/integer.h"
#include "platform/text/ascii.h"
#include "platform/text/decimal.h"
#include "platform/text/utf8.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/values.h"

namespace v1::quillet {
namespace {

using generic::calendar::is_digit;
using generic::calendar::is_wide_blank;
using platform::text::equal_ignoring_ascii_case;

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Accumulates base64 characters into bytes; "=", blanks and line breaks
// are skipped, every other character outside the alphabet fails.
class Base64Sink {
 public:
  explicit Base64Sink(std::string& out) : out_(out) {}
  bool feed(unsigned char c) {
    if (c == '=' || c == '\r' || c == '\n' || c == '\t' || c == ' ') return true;
    const int v = base64_value(c);
    if (v < 0) return false;
    bits_ = (bits_ << 6) | static_cast<uint32_t>(v);
    if (++count_ == 4) {
      out_.push_back(static_cast<char>(bits_ >> 16));
      out_.push_back(static_cast<char>(bits_ >> 8));
      out_.push_back(static_cast<char>(bits_));
      bits_ = 0;
      count_ = 0;
    }
    return true;
  }
  // A final group of two characters gives one byte, of three two bytes.
  void finish() {
    if (count_ == 2) {
      out_.push_back(static_cast<char>(bits_ >> 4));
    } else if (count_ == 3) {
      out_.push_back(static_cast<char>(bits_ >> 10));
      out_.push_back(static_cast<char>(bits_ >> 2));
    }
    bits_ = 0;
    count_ = 0;
  }

 private:
  std::string& out_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

std::optional<std::string> percent_decode(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '%') {
      out += data[i];
      continue;
    }
    if (i + 2 >= data.size()) return std::nullopt;
    const int hi = hex_value(static_cast<unsigned char>(data[i + 1]));
    const int lo = hex_value(static_cast<unsigned char>(data[i + 2]));
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The labels that all name windows-1252 (as browsers read them).
bool is_windows_1252_label(std::string_view label) {
  static constexpr std::string_view kLabels[] = {
      "windows-1252", "cp1252",     "x-cp1252", "iso-8859-1", "iso8859-1",       "iso_8859-1",
      "iso88591",     "iso_8859-1:1987", "latin1", "l1",      "us-ascii",        "ascii",
      "ansi_x3.4-1968", "cp819",   "ibm819",   "csisolatin1", "iso-ir-100"};
  for (const auto l : kLabels) {
    if (equal_ignoring_ascii_case(label, l)) return true;
  }
  return false;
}

}  // namespace

std::expected<int64_t, std::string> Token::to_integer_lenient() && {
  if (auto value = generic::calendar::read_lenient_integer(text())) return *value;
  return std::unexpected(std::move(*this).into_text());
}

std::expected<int64_t, std::string> Token::to_integer() && {
  if (auto value = platform::text::parse_signed_decimal(text())) return *value;
  return std::unexpected(std::move(*this).into_text());
}

std::expected<double, std::string> Token::to_float() && {
  std::string_view b = text();
  if (!b.empty() && b.front() == '+' && (b.size() == 1 || b[1] != '-')) b.remove_prefix(1);
  double value = 0;
  if (!b.empty()) {
    const auto r = std::from_chars(b.data(), b.data() + b.size(), value);
    if (r.ec == std::errc() && r.ptr == b.data() + b.size() && std::isfinite(value)) return value;
  }
  return std::unexpected(std::move(*this).into_text());
}

std::expected<CalendarScale, std::string> Token::to_calendar_scale() && {
  if (const auto s = find_calendar_scale(text())) return *s;
  return std::unexpected(std::move(*this).into_text());
}

std::expected<PartialDateTime, std::string> Token::to_utc_offset() && {
  const std::string_view b = text();
  PartialDateTime t;
  if (!b.empty() && (b.front() == 'Z' || b.front() == 'z')) {
    t.set_utc();
    return t;
  }
  if (b.size() >= 2 && (b.front() == '+' || b.front() == '-') &&
      (is_digit(static_cast<unsigned char>(b[1])) || is_wide_blank(static_cast<unsigned char>(b[1])))) {
    t.tz_minus = b.front() == '-';
    int count = 0;
    for (std::size_t i = 1; i < b.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(b[i]);
      if (is_wide_blank(c)) continue;
      if (!is_digit(c) || count == 4) break;
      auto& part = count < 2 ? t.tz_hour : t.tz_minute;
      part = static_cast<uint8_t>(part.value_or(0) * 10 + (c - '0'));
      ++count;
    }
    if (count > 0) return t;
  }
  return std::unexpected(std::move(*this).into_text());
}

std::optional<CalendarScale> find_calendar_scale(std::string_view text) {
  if (text.size() < 6 || text.size() > 13) return std::nullopt;
  for (uint8_t i = 0; i < std::size(kCalendarScaleNames); ++i) {
    if (equal_ignoring_ascii_case(text, kCalendarScaleNames[i])) return static_cast<CalendarScale>(i);
  }
  return std::nullopt;
}

std::optional<VCardEncoding> find_encoding(std::string_view text) {
  if (equal_ignoring_ascii_case(text, "q") || equal_ignoring_ascii_case(text, "quoted-printable")) {
    return VCardEncoding::QuotedPrintable;
  }
  if (equal_ignoring_ascii_case(text, "b") || equal_ignoring_ascii_case(text, "base64")) return VCardEncoding::Base64;
  return std::nullopt;
}

std::pair<PartialDateTime, bool> read_compact_date_time(std::string_view text, bool require_time) {
  auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
      if (!is_digit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
  };
  auto number = [&](std::size_t from, std::size_t count) {
    unsigned v = 0;
    for (std::size_t i = from; i < from + count; ++i) v = v * 10 + static_cast<unsigned>(text[i] - '0');
    return v;
  };
  const std::size_t n = text.size();
  if ((n == 8 && digits(0, 8)) ||
      ((n == 15 || (n == 16 && (text[15] == 'Z' || text[15] == 'z'))) && digits(0, 8) &&
       (text[8] == 'T' || text[8] == 't') && digits(9, 6))) {
    PartialDateTime t;
    t.year = static_cast<uint16_t>(number(0, 4));
    t.month = static_cast<uint8_t>(number(4, 2));
    t.day = static_cast<uint8_t>(number(6, 2));
    if (n == 8) return {t, !require_time};
    t.hour = static_cast<uint8_t>(number(9, 2));
    t.minute = static_cast<uint8_t>(number(11, 2));
    t.second = static_cast<uint8_t>(number(13, 2));
    if (n == 16) t.set_utc();
    return {t, true};
  }
  PartialDateTime t;
  ByteCursor cursor(text);
  const bool complete = PartialDateTime::parse_timestamp(cursor, t, require_time);
  return {t, complete};
}

std::optional<Data> Data::from_uri(std::string_view text) {
  if (text.size() <= 5 || !equal_ignoring_ascii_case(text.substr(0, 5), "data:")) return std::nullopt;
  const std::string_view rest = text.substr(5);
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos || comma + 1 == rest.size()) return std::nullopt;
  std::string_view header = rest.substr(0, comma);
  if (!header.empty() && header.back() == '\\') header.remove_suffix(1);
  const std::string_view data = rest.substr(comma + 1);
  bool base64 = false;
  const std::size_t semi = header.rfind(';');
  const std::string_view last = semi == std::string_view::npos ? header : header.substr(semi + 1);
  if (equal_ignoring_ascii_case(last, "base64")) {
    base64 = true;
    header = semi == std::string_view::npos ? std::string_view() : header.substr(0, semi);
  }
  std::optional<std::string> bytes;
  if (base64) {
    bytes = decode_base64(data);
  } else if (data.find('%') != std::string_view::npos) {
    bytes = percent_decode(data);
  } else {
    bytes = std::string(data);
  }
  if (!bytes) return std::nullopt;
  Data out;
  if (!header.empty() && platform::text::is_valid_utf8(header)) out.content_type = std::string(header);
  out.data = std::move(*bytes);
  return out;
}

std::optional<std::string> decode_base64(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 3) / 4 * 3);
  Base64Sink sink(out);
  for (const char c : text) {
    if (!sink.feed(static_cast<unsigned char>(c))) return std::nullopt;
  }
  sink.finish();
  return out;
}

std::optional<std::string> decode_quoted_printable(std::string_view text) {
  bool plain = text.find('=') == std::string_view::npos;
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    if (!is_blank(text[i])) continue;
    const std::size_t j = i + 1;
    if (j == text.size() || text[j] == '\n' || (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')) {
      plain = false;
    }
  }
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size() + 64);
  auto drop_trailing_blanks = [&] {
    while (!out.empty() && is_blank(out.back())) out.pop_back();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      drop_trailing_blanks();
      out += c;
      continue;
    }
    if (c != '=') {
      out += c;
      continue;
    }
    if (i + 1 == text.size()) break;
    if (text[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') {
      i += 2;
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(static_cast<unsigned char>(text[i + 1]));
    const int lo = hex_value(static_cast<unsigned char>(text[i + 2]));
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  drop_trailing_blanks();
  return out;
}

std::optional<std::string> decode_bytes(VCardEncoding encoding, std::string_view text) {
  return encoding == VCardEncoding::Base64 ? decode_base64(text) : decode_quoted_printable(text);
}

bool is_utf8_label(std::string_view label) {
  static constexpr std::string_view kLabels[] = {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8",
                                                 "unicode20utf8", "x-unicode20utf8"};
  for (const auto l : kLabels) {
    if (equal_ignoring_ascii_case(label, l)) return true;
  }
  return false;
}

std::optional<std::string> decode_charset(std::string_view label, std::string_view bytes) {
  return generic::calendar::convert_to_utf8(is_windows_1252_label(label) ? std::string_view("windows-1252") : label,
                                           bytes);
}

std::optional<Decoded> decode_value(const DecodeContext& context, std::string_view text, bool ended_line,
                                    const std::string* pre_decoded) {
  std::string bytes;
  if (pre_decoded != nullptr) {
    bytes = *pre_decoded;
  } else if (context.encoding == VCardEncoding::QuotedPrintable && !ended_line) {
    std::size_t keep = text.size();
    while (keep > 0 && is_blank(text[keep - 1])) --keep;
    auto decoded = decode_quoted_printable(text.substr(0, keep));
    if (!decoded) return std::nullopt;
    bytes = std::move(*decoded);
    bytes.append(text.substr(keep));
  } else {
    auto decoded = decode_bytes(context.encoding, text);
    if (!decoded) return std::nullopt;
    bytes = std::move(*decoded);
  }
  if (context.binary) return Decoded{Decoded::Kind::Binary, std::move(bytes)};
  if (context.charset && !is_utf8_label(*context.charset)) {
    if (auto converted = decode_charset(*context.charset, bytes)) return Decoded{Decoded::Kind::Text, std::move(*converted)};
  }
  const bool utf8 = platform::text::is_valid_utf8(bytes);
  if (context.charset || context.encoding == VCardEncoding::Base64) {
    return Decoded{utf8 ? Decoded::Kind::Text : Decoded::Kind::Binary, std::move(bytes)};
  }
  if (utf8) return Decoded{Decoded::Kind::Text, std::move(bytes)};
  auto latin = decode_charset("windows-1252", bytes);
  return Decoded{Decoded::Kind::Text, latin ? std::move(*latin) : platform::text::lossy_utf8(bytes)};
}

std::optional<Token> Parser::read_base64_value(std::optional<std::string>& decoded) {
  using namespace stop_bits;
  const std::string_view in = input_;
  const uint64_t n = in.size();
  if (stop_set != (kBackslash | kBase64) || position_ >= n) return token();
  std::string out;
  Base64Sink sink(out);
  uint64_t p = position_;
  uint64_t value_end = n;  // one past the last byte of the value text
  uint64_t next = n;       // where reading goes on
  for (;;) {
    const std::size_t lf = in.find('\n', p);
    const uint64_t line_end = lf == std::string_view::npos ? n : lf;
    uint64_t content_end = line_end;
    if (content_end > p && in[content_end - 1] == '\r') --content_end;
    for (uint64_t i = p; i < content_end; ++i) {
      if (!sink.feed(static_cast<unsigned char>(in[i]))) return token();
    }
    if (lf == std::string_view::npos) {
      value_end = content_end;
      break;
    }
    if (lf + 1 < n && is_blank(in[lf + 1])) {
      p = lf + 2;
      continue;
    }
    value_end = content_end;
    next = lf + 1;
    // A following line of base64 characters only would continue the
    // value in base64 mode: leave it to the tokenizer.
    bool any = false;
    bool only = true;
    for (uint64_t i = next; i < n && in[i] != '\n'; ++i) {
      const unsigned char x = static_cast<unsigned char>(in[i]);
      if (base64_value(x) >= 0 || x == '=') {
        any = true;
      } else if (x != '\r') {
        only = false;
        break;
      }
    }
    if (any && only) return token();
    break;
  }
  sink.finish();
  Token t;
  t.stop = TokenStop::LineEnd;
  if (value_end > position_) {
    t.start = position_;
    t.end = value_end - 1;
    t.view = in.substr(position_, value_end - position_);
    last_end = t.end;
  } else {
    t.start = t.end = next > 0 ? next - 1 : 0;
    t.view = in.substr(position_, 0);
  }
  position_ = next;
  if (out.capacity() > 2 * out.size() + 64) out.shrink_to_fit();
  decoded = std::move(out);
  return t;
}

}  // namespace v1::quillet
