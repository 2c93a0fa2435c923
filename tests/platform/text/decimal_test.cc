#include "platform/text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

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

}  // namespace
}  // namespace platform::text
