#include "generic/registry/types/datetime.h"

#include <gtest/gtest.h>

namespace generic::registry::types {
namespace {

constexpr UtcDateTime k20240101T10 = 1704103200;

TEST(ParseDatetimeTest, Reads) {
  const std::pair<const char*, UtcDateTime> cases[] = {
      {"2024-01-01T10:00:00Z", k20240101T10},
      {"2024-01-01T10:00:00", k20240101T10},
      {"2024-01-01T10:00:00.123456Z", k20240101T10},
      {"2024-01-01T10:00:00Zjunk", k20240101T10},
      {"2024-01-01T10:00:001", k20240101T10},
      {"2024-01-01T10:00:00+02:00", k20240101T10 - 7200},
      {"2024-01-01T10:00:00-02:30", k20240101T10 + 9000},
      {"2024-01-01T10:00:00+0230", k20240101T10 - 7200},
      {"1970-01-01T00:00:00+01:00", -3600},
      {"1970-01-02T00:00:", 86400},
      {"1970-01-02T00:00:00.999Z", 86400},
      {"2024-02-31T00:00:00Z", 1709337600},  // 2024-03-02
  };
  for (auto [text, want] : cases) EXPECT_EQ(parse_datetime(text), want) << text;
  EXPECT_EQ(format_datetime(*parse_datetime("2024-1-1T1:2:3")), "2024-10-10T10:20:30Z");
  EXPECT_EQ(format_datetime(*parse_datetime("1970-1-02T00:00:00Z")), "1970-10-02T00:00:00Z");
}

TEST(ParseDatetimeTest, Refuses) {
  for (const char* text : {"2024-01-01T10:00", "2024-01-01t10:00:00Z", "2024-01-01 10:00:00Z",
                           "1969-12-31T23:59:59Z", "3001-01-01T00:00:00Z", "2024-01-01T24:00:00Z",
                           "2024-01-01T23:59:60Z", ""}) {
    EXPECT_FALSE(parse_datetime(text)) << text;
  }
}

TEST(FormatDatetimeTest, Texts) {
  EXPECT_EQ(format_datetime(0), "1970-01-01T00:00:00Z");
  for (const char* text : {"2000-02-29T00:00:00Z", "3000-12-31T23:59:59Z", "2024-03-02T08:05:09Z"})
    EXPECT_EQ(format_datetime(*parse_datetime(text)), text);
  EXPECT_EQ(format_datetime(253402300799), "9999-12-31T23:59:59Z");
  EXPECT_EQ(format_datetime(9223372036854775807), "32548-12-04T15:30:07Z");
  EXPECT_FALSE(format_datetime(-1).empty());
}

}  // namespace
}  // namespace generic::registry::types
