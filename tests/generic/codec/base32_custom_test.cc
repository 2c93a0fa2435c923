#include "generic/codec/base32_custom.h"

#include <gtest/gtest.h>

#include <vector>

namespace generic::codec::base32_custom {
namespace {

std::string encode(std::vector<uint8_t> bytes) {
  Base32Writer w;
  EXPECT_EQ(w.write(bytes), bytes.size());
  return std::move(w).finish();
}

std::vector<uint8_t> decode(std::string_view text) {
  std::vector<uint8_t> out;
  Base32Reader r(text);
  while (auto b = r.next()) out.push_back(*b);
  return out;
}

TEST(Base32Custom, DigitValues) {
  EXPECT_EQ(digit_value('a'), 0);
  EXPECT_EQ(digit_value('z'), 25);
  EXPECT_EQ(digit_value('7'), 26);
  EXPECT_EQ(digit_value('9'), 27);
  EXPECT_EQ(digit_value('2'), 28);
  EXPECT_EQ(digit_value('0'), 29);
  EXPECT_EQ(digit_value('1'), 30);
  EXPECT_EQ(digit_value('3'), 31);
  for (char c : std::string_view("AZ48=-_ ")) EXPECT_FALSE(digit_value(c)) << c;
}

TEST(Base32Custom, NumberForm) {
  struct Case {
    uint64_t id;
    const char* text;
  };
  const Case cases[] = {{0, "a"},
                        {1, "b"},
                        {31, "3"},
                        {32, "ba"},
                        {1000, "3i"},
                        {1ULL << 32, "eaaaaaa"},
                        {(1ULL << 60) - 1, "333333333333"},
                        {1ULL << 60, "baaaaaaaaaaaa"},
                        {UINT64_MAX, "p333333333333"}};
  for (const Case& c : cases) {
    std::array<char, 13> buffer;
    EXPECT_EQ(write_number(c.id, buffer), c.text) << c.id;
  }
}

TEST(Base32Custom, ByteFormVectors) {
  EXPECT_EQ(encode({'a', 'b', 'c'}), "mfrgg");
  EXPECT_EQ(encode({0x00}), "aa");
  EXPECT_EQ(encode({0xFF}), "32");
  EXPECT_EQ(encode({}), "");
  EXPECT_EQ(decode("mfrgg"), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(Base32Custom, RoundTripEveryLengthModFive) {
  for (size_t n = 0; n <= 41; ++n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 201);
    std::string text = encode(bytes);
    EXPECT_EQ(text.size(), (8 * n + 4) / 5) << n;
    EXPECT_EQ(decode(text), bytes) << n;
  }
}

TEST(Base32Custom, ReaderStopsAtInvalidCharacter) {
  // "mf" is one byte; the invalid "!" where the next byte starts ends the
  // stream for good.
  EXPECT_EQ(decode("mf!rgg"), (std::vector<uint8_t>{'a'}));
  // A byte whose second character is missing keeps its high bits.
  EXPECT_EQ(decode("m"), (std::vector<uint8_t>{0x60}));
  // A byte whose second character is invalid is produced without its low
  // bits and that character is consumed.
  EXPECT_EQ(decode("m!"), (std::vector<uint8_t>{0x60}));
  EXPECT_TRUE(decode("").empty());
  EXPECT_TRUE(decode("M").empty());
}

}  // namespace
}  // namespace generic::codec::base32_custom
