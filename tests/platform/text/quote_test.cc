#include "platform/text/quote.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(Quoted, EscapesQuotesBackslashesAndControls) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"Pending", "\"Pending\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"t\tn\n\x01", "\"t\\tn\\n\\u{1}\""},
      {std::string_view("\r\0\x7f", 3), "\"\\r\\0\\u{7f}\""},
      {"", "\"\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},  // non-ASCII bytes pass unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform::text
