#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace platform::text {
namespace {

constexpr std::string_view R = kReplacementCharacter;

std::string s(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  ((out += parts), ...);
  return out;
}

TEST(Utf8, WellFormedness) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {s({0xEF, 0xBF, 0xBF}), true},              // U+FFFF, a noncharacter, is well-formed
      {s({0xF4, 0x8F, 0xBF, 0xBF}), true},        // U+10FFFF
      {s({0xC0, 0x80}), false},                   // overlong
      {s({0xC0, 0xAF}), false},                   // overlong
      {s({0xE0, 0x9F, 0xBF}), false},             // overlong three-byte form
      {s({0xF0, 0x8F, 0xBF, 0xBF}), false},       // overlong four-byte form
      {s({0xED, 0xA0, 0x80}), false},             // surrogate
      {s({0xF4, 0x90, 0x80, 0x80}), false},       // above U+10FFFF
      {s({0xF5, 0x80, 0x80, 0x80}), false},       // lead byte that starts nothing
      {s({0xE2, 0x82}), false},                   // cut short
      {s({0x80}), false},                         // stray continuation byte
      {s({'a', 0xC3}), false},                    // cut short at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(is_valid_utf8(bytes), c.valid) << testing::PrintToString(c.text);
  }
}

TEST(Utf8, CharLength) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xE2\x82";
  EXPECT_EQ(utf8_char_length(text, 0), 1u);
  EXPECT_EQ(utf8_char_length(text, 1), 2u);
  EXPECT_EQ(utf8_char_length(text, 2), 0u);  // a continuation byte
  EXPECT_EQ(utf8_char_length(text, 3), 3u);
  EXPECT_EQ(utf8_char_length(text, 6), 4u);
  EXPECT_EQ(utf8_char_length(text, 10), 0u);  // FF
  EXPECT_EQ(utf8_char_length(text, 11), 0u);  // E2 82 breaks off at the end
}

// One U+FFFD per maximal subpart, as in the Unicode standard's own example
// (61 F1 80 80 E1 80 C2 62 80 63 80 BF 64).
TEST(Utf8, LossyReplacesEachMaximalSubpart) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {s({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
       cat("a", R, R, R, "b", R, "c", R, R, "d")},
      {s({0xE1, 0x80, 0x41}), cat(R, "A")},
      {s({0xED, 0xA0, 0x80}), cat(R, R, R)},  // surrogate: ED cannot take A0
      {s({0xC0, 0xAF}), cat(R, R)},           // C0 starts nothing
      {s({0xF0, 0x9F, 0x98}), std::string(R)},     // cut short at the end
      {s({0xF4, 0x90, 0x80, 0x80}), cat(R, R, R, R)},
      {"/s/\xff" "x", cat("/s/", R, "x")},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.in), c.out) << testing::PrintToString(c.in);
    std::string appended = "x";
    append_lossy_utf8(appended, c.in);
    EXPECT_EQ(appended, "x" + c.out);
  }
}

}  // namespace
}  // namespace platform::text
