// Integer values of calendar and contact lines, as both library versions read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "generic/calendar/integer.h"

namespace generic::calendar {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(CalendarInteger, LenientAndStrictReadings) {
  struct Case {
    std::string_view text;
    std::optional<int64_t> lenient;
    std::optional<int64_t> strict;
  } cases[] = {
      {"12 3", 123, std::nullopt},
      {"-42", -42, -42},
      {"+7", 7, 7},
      {"", 0, std::nullopt},
      {"+", 0, std::nullopt},
      {"4x", std::nullopt, std::nullopt},
      {"1-2", std::nullopt, std::nullopt},
      {"99999999999999999999", kMax, std::nullopt},
      {"-99999999999999999999", -kMax, std::nullopt},
      {"9223372036854775807", kMax, kMax},
      {"-9223372036854775808", -kMax, std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_lenient_integer(c.text), c.lenient) << c.text;
    EXPECT_EQ(read_strict_integer(c.text), c.strict) << c.text;
  }
}

}  // namespace
}  // namespace generic::calendar
