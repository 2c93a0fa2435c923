#include "generic/crypto/der/der.h"

#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace generic::crypto::der {

namespace {

std::expected<Element, Error> read_definite(Bytes input, std::size_t header, std::size_t length) {
  if (input.size() - header < length) return std::unexpected(Error::Truncated);
  Element e;
  e.tag = input[0];
  e.content = input.subspan(header, length);
  e.encoding = input.subspan(0, header + length);
  e.rest = input.subspan(header + length);
  return e;
}

bool all_digits(Bytes text) {
  for (std::uint8_t c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int digits_value(Bytes text, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = 0; i < count; ++i) v = v * 10 + (text[at + i] - '0');
  return v;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::uint8_t reverse_bits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

Bytes strip_leading_zeros(Bytes magnitude) {
  while (!magnitude.empty() && magnitude[0] == 0) magnitude = magnitude.subspan(1);
  return magnitude;
}

void append_bytes(std::string& out, Bytes bytes) { out.append(as_text(bytes)); }

}  // namespace

std::expected<Element, Error> read_element(Bytes input, int depth) {
  if (input.size() < 2) return std::unexpected(Error::Truncated);
  const std::uint8_t tag = input[0];
  if ((tag & 0x1F) == 0x1F) return std::unexpected(Error::UnsupportedTag);
  const std::uint8_t l = input[1];
  if (l < 0x80) return read_definite(input, 2, l);
  if (l == 0x80) {
    if ((tag & 0x20) == 0) return std::unexpected(Error::InvalidLength);
    if (depth >= kMaxDepth) return std::unexpected(Error::TooDeep);
    Bytes scan = input.subspan(2);
    while (scan.size() >= 2 && !(scan[0] == 0 && scan[1] == 0)) {
      auto nested = read_element(scan, depth + 1);
      if (!nested) return std::unexpected(nested.error());
      scan = nested->rest;
    }
    if (scan.size() < 2) return std::unexpected(Error::Truncated);
    const std::size_t content_len = input.size() - 2 - scan.size();
    Element e;
    e.tag = tag;
    e.form = Form::Indefinite;
    e.content = input.subspan(2, content_len);
    e.encoding = input.subspan(0, 2 + content_len + 2);
    e.rest = scan.subspan(2);
    return e;
  }
  const std::size_t n = l & 0x7F;
  if (n > 4) return std::unexpected(Error::InvalidLength);
  if (input.size() < 2 + n) return std::unexpected(Error::Truncated);
  std::size_t length = 0;
  for (std::size_t i = 0; i < n; ++i) length = (length << 8) | input[2 + i];
  return read_definite(input, 2 + n, length);
}

std::expected<Element, Error> Reader::next() {
  auto e = read_element(input_, 0);
  if (e) input_ = e->rest;
  return e;
}

std::expected<std::optional<Element>, Error> Reader::next_or_end() {
  if (input_.empty()) return std::optional<Element>();
  auto e = next();
  if (!e) return std::unexpected(e.error());
  return std::optional<Element>(*e);
}

std::expected<Element, Error> Reader::expect_sequence_element() {
  auto e = read_element(input_, 0);
  if (!e) return e;
  if (e->tag != kSequence) return std::unexpected(Error::UnexpectedTag);
  input_ = e->rest;
  return e;
}

std::expected<Bytes, Error> Reader::expect_sequence() { return expect_tag(kSequence); }

std::expected<Bytes, Error> Reader::expect_tag(std::uint8_t tag) {
  auto e = read_element(input_, 0);
  if (!e) return std::unexpected(e.error());
  if (e->tag != tag) return std::unexpected(Error::UnexpectedTag);
  input_ = e->rest;
  return e->content;
}

std::expected<std::optional<Element>, Error> Reader::optional_tag(std::uint8_t tag) {
  if (input_.empty() || input_[0] != tag) return std::optional<Element>();
  auto e = next();
  if (!e) return std::unexpected(e.error());
  return std::optional<Element>(*e);
}

std::expected<std::uint32_t, Error> Reader::small_unsigned_integer() {
  auto content = expect_tag(kInteger);
  if (!content) return std::unexpected(content.error());
  Bytes c = *content;
  if (c.empty() || c[0] >= 0x80) return std::unexpected(Error::InvalidValue);
  if (c.size() == 1 && c[0] == 0) return 0u;
  if (c[0] == 0) c = c.subspan(1);
  if (c.size() > 4) return std::unexpected(Error::InvalidValue);
  std::uint32_t v = 0;
  for (std::uint8_t b : c) v = (v << 8) | b;
  return v;
}

std::expected<std::int64_t, Error> Reader::time() {
  auto e = read_element(input_, 0);
  if (!e) return std::unexpected(e.error());
  Bytes t = e->content;
  std::size_t year_digits;
  if (e->tag == kUtcTime) {
    if (t.size() <= 1) return std::unexpected(Error::UnexpectedTag);
    if (t.size() != 13) return std::unexpected(Error::InvalidValue);
    year_digits = 2;
  } else if (e->tag == kGeneralizedTime) {
    if (t.size() <= 3) return std::unexpected(Error::UnexpectedTag);
    if (t.size() != 15) return std::unexpected(Error::InvalidValue);
    year_digits = 4;
  } else {
    return std::unexpected(Error::UnexpectedTag);
  }
  if (!all_digits(t.first(t.size() - 1)) || t.back() != 'Z') return std::unexpected(Error::InvalidValue);
  int year = digits_value(t, 0, year_digits);
  if (year_digits == 2) year += year < 50 ? 2000 : 1900;
  const std::size_t p = year_digits;
  const int month = digits_value(t, p, 2);
  const int day = digits_value(t, p + 2, 2);
  const int hour = digits_value(t, p + 4, 2);
  const int minute = digits_value(t, p + 6, 2);
  const int second = digits_value(t, p + 8, 2);
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return std::unexpected(Error::InvalidValue);
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const int month_days = month == 2 && leap ? 29 : kMonthDays[month - 1];
  if (day < 1 || day > month_days || hour > 23 || minute > 59 || second > 59) {
    return std::unexpected(Error::InvalidValue);
  }
  const std::int64_t seconds = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                               hour * 3600 + minute * 60 + second;
  if (seconds < 0) return std::unexpected(Error::InvalidValue);
  input_ = e->rest;
  return seconds;
}

std::expected<std::optional<bool>, Error> Reader::optional_boolean() {
  std::expected<std::optional<bool>, Error> result{std::in_place};
  if (input_.empty() || input_[0] != kBoolean) return result;
  auto e = read_element(input_, 0);
  if (!e) return std::unexpected(e.error());
  if (e->content.size() != 1) return std::unexpected(Error::InvalidValue);
  input_ = e->rest;
  result->emplace(e->content[0] != 0);
  return result;
}

std::expected<KeyUsage, Error> key_usage(Bytes content) {
  if (content.empty() || content[0] > 7) return std::unexpected(Error::InvalidValue);
  KeyUsage usage;
  if (content.size() > 1) usage.bits = reverse_bits(content[1]);
  if (content.size() > 2) usage.bits = static_cast<std::uint16_t>(usage.bits | reverse_bits(content[2]) << 8);
  return usage;
}

std::size_t header_size(std::size_t length) {
  if (length < 128) return 2;
  if (length < 256) return 3;
  if (length < 65536) return 4;
  if (length < (1u << 24)) return 5;
  return 6;
}

void write_header(std::string& out, std::uint8_t tag, std::size_t length) {
  out += static_cast<char>(tag);
  if (length < 128) {
    out += static_cast<char>(length);
    return;
  }
  const std::size_t n = header_size(length) - 2;
  out += static_cast<char>(0x80 + n);
  for (std::size_t i = n; i > 0; --i) out += static_cast<char>((length >> (8 * (i - 1))) & 0xFF);
}

std::size_t unsigned_integer_size(Bytes magnitude) {
  const Bytes m = strip_leading_zeros(magnitude);
  if (m.empty()) return 3;
  const std::size_t len = m.size() + (m[0] >= 0x80 ? 1 : 0);
  return header_size(len) + len;
}

void write_unsigned_integer(std::string& out, Bytes magnitude) {
  const Bytes m = strip_leading_zeros(magnitude);
  if (m.empty()) {
    out.append("\x02\x01\x00", 3);
    return;
  }
  const bool pad = m[0] >= 0x80;
  write_header(out, kInteger, m.size() + (pad ? 1 : 0));
  if (pad) out += '\0';
  append_bytes(out, m);
}

void write_rsa_public_key(std::string& out, Bytes n, Bytes e) {
  write_header(out, kSequence, unsigned_integer_size(n) + unsigned_integer_size(e));
  write_unsigned_integer(out, n);
  write_unsigned_integer(out, e);
}

}  // namespace generic::crypto::der
