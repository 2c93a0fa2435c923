#include "v1/sieve/number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace v1::sieve {

std::string integer_text(std::int64_t value) { return std::to_string(value); }

std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string to_text(const Number& number) {
  if (const auto* i = std::get_if<std::int64_t>(&number.value)) return integer_text(*i);
  return float_text(std::get<double>(number.value));
}

std::optional<std::int64_t> read_integer(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    if (__builtin_mul_overflow(v, 10, &v)) return std::nullopt;
    if (negative ? __builtin_sub_overflow(v, d, &v) : __builtin_add_overflow(v, d, &v)) return std::nullopt;
  }
  return v;
}

std::optional<double> read_float(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  // from_chars takes no '+' and (in general format) the names of infinity
  // and NaN in any letter case; nor a hexadecimal form.
  if (body[0] == '+' || body[0] == '-') return std::nullopt;
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // An overflowing text still names a double: the infinity or zero.
    v = std::strtod(std::string(body).c_str(), nullptr);
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  if (r.ptr != body.data() + body.size()) return std::nullopt;
  return negative ? -v : v;
}

std::optional<Number> written_number(std::string_view text) {
  bool digit = false;
  int dots = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.') ++dots;
    else if (c != '-') return std::nullopt;
  }
  if (!digit || dots > 1) return std::nullopt;
  if (dots == 0) {
    auto i = read_integer(text);
    if (i && integer_text(*i) == text) return Number{*i};
    return std::nullopt;
  }
  auto f = read_float(text);
  if (f && float_text(*f) == text) return Number{*f};
  return std::nullopt;
}

}  // namespace v1::sieve
