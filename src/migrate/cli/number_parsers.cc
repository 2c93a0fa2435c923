#include "migrate/cli/number_parsers.h"

#include <limits>

#include <fmt/format.h>

#include "platform/text/decimal.h"

namespace migrate::cli {
namespace {

constexpr std::string_view kEmpty = "cannot parse integer from empty string";
constexpr std::string_view kInvalidDigit = "invalid digit found in string";
constexpr std::string_view kTooLarge = "number too large to fit in target type";
constexpr std::string_view kTooSmall = "number too small to fit in target type";
constexpr std::string_view kZero = "number would be zero for non-zero type";

std::unexpected<std::string> fail(std::string_view reason) { return std::unexpected(std::string(reason)); }

// The digits read as a number of at most `max`; an overflow gives
// `overflow_reason`.
std::expected<std::uint64_t, std::string> accumulate(std::string_view digits, std::uint64_t max,
                                                     std::string_view overflow_reason) {
  auto value = platform::text::parse_decimal_digits(digits, max);
  if (value) return *value;
  return fail(value.error() == platform::text::DecimalError::Overflow ? overflow_reason : kInvalidDigit);
}

std::expected<std::uint64_t, std::string> parse_unsigned(std::string_view text, std::uint64_t max) {
  if (text.empty()) return fail(kEmpty);
  if (text.front() == '+') text.remove_prefix(1);
  return accumulate(text, max, kTooLarge);
}

}  // namespace

std::expected<std::uint64_t, std::string> parse_u64(std::string_view text) {
  return parse_unsigned(text, std::numeric_limits<std::uint64_t>::max());
}

std::expected<std::uint32_t, std::string> parse_nonzero_u32(std::string_view text) {
  auto value = parse_unsigned(text, std::numeric_limits<std::uint32_t>::max());
  if (!value) return std::unexpected(value.error());
  if (*value == 0) return fail(kZero);
  return static_cast<std::uint32_t>(*value);
}

std::expected<std::int64_t, std::string> parse_i64(std::string_view text) {
  if (text.empty()) return fail(kEmpty);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  auto magnitude = accumulate(text, limit, negative ? kTooSmall : kTooLarge);
  if (!magnitude) return std::unexpected(magnitude.error());
  if (negative) return static_cast<std::int64_t>(0 - *magnitude);
  return static_cast<std::int64_t>(*magnitude);
}

std::expected<std::int64_t, std::string> parse_i64_in_range(std::string_view text, std::int64_t low,
                                                            std::int64_t high) {
  auto value = parse_i64(text);
  if (!value) return value;
  if (*value < low || *value > high) {
    return std::unexpected(fmt::format("{} is not in {}..={}", *value, low, high));
  }
  return value;
}

std::expected<std::uint32_t, std::string> parse_ranged_u32(std::string_view text) {
  auto value = parse_i64_in_range(text, 0, std::numeric_limits<std::uint32_t>::max());
  if (!value) return std::unexpected(value.error());
  return static_cast<std::uint32_t>(*value);
}

std::expected<std::uint8_t, std::string> parse_ranged_u8(std::string_view text) {
  auto value = parse_i64_in_range(text, 0, 255);
  if (!value) return std::unexpected(value.error());
  return static_cast<std::uint8_t>(*value);
}

}  // namespace migrate::cli
