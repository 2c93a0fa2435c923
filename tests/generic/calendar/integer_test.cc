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

TEST(CalendarInteger, LenientReading) {
  struct Case {
    std::string_view text;
    std::optional<int64_t> lenient;
  } cases[] = {
      {"12 3", 123},
      {"-42", -42},
      {"+7", 7},
      {"", 0},
      {"+", 0},
      {"4x", std::nullopt},
      {"1-2", std::nullopt},
      {"99999999999999999999", kMax},
      {"-99999999999999999999", -kMax},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", -kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_lenient_integer(c.text), c.lenient) << c.text;
  }
}

}  // namespace
}  // namespace generic::calendar
