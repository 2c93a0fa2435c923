#include "platform/text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace platform::text {
namespace {

TEST(DecimalDigits, Cases) {
  struct Case {
    std::string_view text;
    std::uint64_t max;
    std::expected<std::uint64_t, DecimalError> result;
  };
  const Case cases[] = {
      {"0", 10, 0},
      {"007", 10, 7},
      {"65535", 65535, 65535},
      {"65536", 65535, std::unexpected(DecimalError::Overflow)},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, std::unexpected(DecimalError::Overflow)},
      {"", 10, std::unexpected(DecimalError::InvalidDigit)},
      {"+1", 10, std::unexpected(DecimalError::InvalidDigit)},
      {"1 ", 10, std::unexpected(DecimalError::InvalidDigit)},
      // The first fault met decides.
      {"99999999999999999999x", UINT64_MAX, std::unexpected(DecimalError::Overflow)},
      {"1x99999999999999999999", UINT64_MAX, std::unexpected(DecimalError::InvalidDigit)},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_decimal_digits(c.text, c.max), c.result) << c.text;
}

// Whole signed numbers: calendar integer values, the accepted-errors
// setting of a verification and the times of the status output read them.
TEST(SignedDecimal, Cases) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
      {"-42", -42},
      {"+7", 7},
      {"+12", 12},
      {"007", 7},
      {"-0", 0},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"12 3", std::nullopt},
      {" 1", std::nullopt},
      {"4x", std::nullopt},
      {"1-2", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_signed_decimal(text), value) << text;
}

TEST(FloatText, Cases) {
  const std::pair<std::string_view, std::optional<double>> cases[] = {
      {"1.5", 1.5}, {"+1.5", 1.5}, {"-2", -2.0}, {"1e3", 1000.0},
      {"", std::nullopt}, {"+", std::nullopt}, {"+-1", std::nullopt}, {"++1", std::nullopt},
      {"1.5x", std::nullopt}, {" 1", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_float_text(text), value) << text;
}

}  // namespace
}  // namespace platform::text
