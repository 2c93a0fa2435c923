#include "platform/text/white_space.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

TEST(WhiteSpace, TrimsWhiteSpaceCharactersOnly) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {" \t\r\n\v\fa b\x0B", "a b"},
      {"\xC2\xA0" "x" "\xC2\x85", "x"},                         // U+00A0, U+0085
      {"\xE1\x9A\x80\xE2\x80\x8A" "x" "\xE2\x80\xAF\xE3\x80\x80", "x"},  // U+1680, U+200A, U+202F, U+3000
      {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},                 // U+200B is not White_Space
      {"\xE2\x80\x20x", "\xE2\x80\x20x"},                       // malformed bytes stop the trim
      {"x\xE2\x80\x20", "x\xE2\x80"},                           // the space after them goes
      {"\xC0\xA0x", "\xC0\xA0x"},                               // an overlong space is no space
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << testing::PrintToString(std::string(c.in));
}

}  // namespace
}  // namespace platform::text
