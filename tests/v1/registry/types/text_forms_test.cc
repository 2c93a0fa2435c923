#include "v1/registry/types/text_forms.h"

#include <gtest/gtest.h>

namespace v1::registry::types {
namespace {

TEST(DateTimeText, Format) {
  EXPECT_EQ(format_datetime(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(format_datetime(86399), "1970-01-01T23:59:59Z");
  EXPECT_EQ(format_datetime(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(format_datetime(32503680000), "3000-01-01T00:00:00Z");
  EXPECT_EQ(format_datetime(32535215999), "3000-12-31T23:59:59Z");
}

TEST(DateTimeText, Parse) {
  struct Case {
    const char* text;
    std::optional<UTCDateTime> value;
  } cases[] = {
      {"2000-02-29T00:00:00Z", 951782400},
      {"2000-02-29T01:00:00+01:00", 951782400},
      {"2024-01-05T10:20:30.999Z", 1704450030},
      {"2024-01-05T10:20:30 and more", 1704450030},
      {"2024-01-05T07:08:09+02:00", 1704431289},
      {"3000-12-31T23:59:59Z", 32535215999},
      {"1969-12-31T23:59:59Z", std::nullopt},
      {"2024-01-05t10:20:30Z", std::nullopt},
      {"2024-01-05T10:20", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_datetime(c.text), c.value) << c.text;
  EXPECT_EQ(format_datetime(*parse_datetime("2024-01-05T07:08:09+02:00")), "2024-01-05T05:08:09Z");
}

TEST(IpMaskText, Format) {
  EXPECT_EQ(format_ip_mask(*parse_ip_mask("192.0.2.1")), "192.0.2.1");
  EXPECT_EQ(format_ip_mask(*parse_ip_mask("192.0.2.0/24")), "192.0.2.0/24");
  EXPECT_EQ(format_ip_mask(*parse_ip_mask("2001:db8::/32")), "2001:db8::/32");
}

}  // namespace
}  // namespace v1::registry::types
