#include "platform/text/decimal.h"

#include <charconv>

namespace platform::text {

std::expected<std::uint64_t, DecimalError> parse_decimal_digits(std::string_view digits, std::uint64_t max) {
  if (digits.empty()) return std::unexpected(DecimalError::InvalidDigit);
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::unexpected(DecimalError::InvalidDigit);
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (value > (max - d) / 10) return std::unexpected(DecimalError::Overflow);
    value = value * 10 + d;
  }
  return value;
}

std::optional<std::int64_t> parse_signed_decimal(std::string_view text) {
  constexpr std::uint64_t kMax = 9223372036854775807u;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = parse_decimal_digits(text, negative ? kMax + 1 : kMax);
  if (!magnitude) return std::nullopt;
  // The lowest value's magnitude does not fit the signed type; the unsigned
  // negation wraps to it exactly.
  return negative ? static_cast<std::int64_t>(0 - *magnitude) : static_cast<std::int64_t>(*magnitude);
}

std::optional<double> parse_float_text(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double d = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), d);
  if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return std::nullopt;
  return d;
}

}  // namespace platform::text
