// Readers of token texts: integers, UTC offsets, calendar scales, transfer
// encodings, "data:" URIs, and the transfer and character-set decoders.
#include <charconv>
#include <limits>
#include <utility>

#include "generic/calendar/charset.h"
#include "generic/calendar/integer.h"
#include "platform/codec/base64.h"
#include "platform/text/ascii.h"
#include "platform/text/decimal.h"
#include "platform/text/utf8.h"
#include "v016/quillet/parser.h"
#include "v016/quillet/values.h"

namespace v016::quillet {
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

// Percent-decoding of a "data:" URI's data: none after a '%' that is not
// followed by two hexadecimal digits, unless the data ends there.
std::optional<std::string> percent_decode(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c != '%') {
      out += static_cast<char>(c);
      continue;
    }
    if (i + 1 >= data.size()) break;
    const int hi = hex_value(static_cast<unsigned char>(data[i + 1]));
    if (hi < 0) return std::nullopt;
    if (i + 2 >= data.size()) break;
    const int lo = hex_value(static_cast<unsigned char>(data[i + 2]));
    if (lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

std::expected<int64_t, std::string> Token::into_integer_lenient() && {
  if (auto value = generic::calendar::read_lenient_integer(bytes())) return *value;
  return std::unexpected(std::move(*this).into_text());
}

std::expected<int64_t, std::string> Token::into_integer() && {
  if (auto value = platform::text::parse_signed_decimal(bytes())) return *value;
  return std::unexpected(std::move(*this).into_text());
}

std::expected<PartialDateTime, std::string> Token::into_utc_offset() && {
  const std::string_view b = bytes();
  PartialDateTime t;
  if (!b.empty() && (b.front() == 'Z' || b.front() == 'z')) {
    t.set_utc();
    return t;
  }
  if (!b.empty() && (b.front() == '+' || b.front() == '-')) {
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

std::optional<CalendarScale> parse_calendar_scale(std::string_view text) {
  const auto i = generic::calendar::find_word(kCalendarScaleWords, text);
  if (!i) return std::nullopt;
  return static_cast<CalendarScale>(*i);
}

std::optional<Encoding> parse_encoding(std::string_view text) {
  if (equal_ignoring_ascii_case(text, "Q") || equal_ignoring_ascii_case(text, "QUOTED-PRINTABLE")) {
    return Encoding::QuotedPrintable;
  }
  if (equal_ignoring_ascii_case(text, "B") || equal_ignoring_ascii_case(text, "BASE64")) return Encoding::Base64;
  return std::nullopt;
}

std::optional<Data> parse_data_uri(std::string_view text) {
  if (text.size() <= 5 || !equal_ignoring_ascii_case(text.substr(0, 5), "data:")) return std::nullopt;
  const std::string_view rest = text.substr(5);
  std::optional<std::string_view> content_type;
  bool base64 = false;
  std::size_t segment = 0;
  std::optional<std::string_view> data;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == ';') {
      const std::string_view seg = rest.substr(segment, i - segment);
      if (!seg.empty() && !content_type) content_type = seg;
      segment = i + 1;
    } else if (rest[i] == ',') {
      const std::string_view seg = rest.substr(segment, i - segment);
      if (!seg.empty()) {
        if ((seg.size() == 6 || seg.size() == 7) && equal_ignoring_ascii_case(seg.substr(0, 6), "base64")) {
          base64 = true;
        } else if (!content_type) {
          content_type = seg;
        }
      }
      data = rest.substr(i + 1);
      break;
    }
  }
  std::optional<std::string> decoded;
  if (data) {
    if (data->empty()) return std::nullopt;
    decoded = base64 ? platform::codec::base64_decode(*data) : percent_decode(*data);
  } else {
    const std::string_view last = rest.substr(segment);
    if (last.empty()) return std::nullopt;
    decoded = percent_decode(last);
  }
  if (!decoded) return std::nullopt;
  Data out;
  if (content_type) {
    out.content_type = platform::text::is_valid_utf8(*content_type) ? std::string(*content_type) : std::string();
  }
  out.data = std::move(*decoded);
  return out;
}

std::optional<std::string> decode_base64(std::string_view text) { return platform::codec::base64_decode(text); }

std::optional<std::string> decode_quoted_printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    // A soft line break ("=" before a line end, or at the very end) is
    // removed.
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '\r') ++j;
    if (j >= text.size() || text[j] == '\n') {
      i = j;
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(static_cast<unsigned char>(text[i + 1]));
    const int lo = hex_value(static_cast<unsigned char>(text[i + 2]));
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<std::string> decode_charset(std::string_view label, std::string_view bytes) {
  return generic::calendar::convert_to_utf8(label, bytes);
}

}  // namespace v016::quillet
