#include "platform/text/decimal.h"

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

}  // namespace platform::text
