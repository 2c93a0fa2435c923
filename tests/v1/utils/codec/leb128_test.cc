#include "v1/utils/codec/leb128.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace v1::utils::codec {
namespace {

using support::hex;

TEST(Leb128, ReadsNumbersAndLeavesTheCursorOnFailure) {
  struct Case {
    const char* bytes;
    std::optional<uint64_t> value;
    std::size_t left;  // bytes left after a successful read
  } cases[] = {
      {"05 AA", 5, 1},
      {"F9 FF 1F", 0x7FFF9, 0},
      {"80 80 80 80 80 80 80 80 80 01", uint64_t{1} << 63, 0},
      {"FF FF FF FF FF FF FF FF FF 01", ~uint64_t{0}, 0},
      {"80 80 80 80 80 80 80 80 80 02", std::nullopt, 0},
      {"80 80", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto bytes = hex(c.bytes);
    ByteCursor cursor(bytes);
    auto v = leb128_read(cursor);
    EXPECT_EQ(v, c.value) << c.bytes;
    EXPECT_EQ(cursor.size(), v ? c.left : bytes.size()) << c.bytes;
  }
}

TEST(Leb128, ContinuesAfterATakenFirstByte) {
  auto bytes = hex("F9 FF 1F 07");
  ByteCursor cursor = ByteCursor(bytes).subspan(1);
  EXPECT_EQ(leb128_read_u64(cursor, 0xF9), 0x7FFF9u);
  EXPECT_EQ(cursor.size(), 1u);
}

TEST(Leb128, ThirtyTwoBitNumbersAndByteStrings) {
  auto ok = hex("FF FF FF FF 0F");
  ByteCursor c1(ok);
  EXPECT_EQ(leb128_read_u32(c1), 0xFFFFFFFFu);
  for (const char* bad : {"FF FF FF FF 1F", "80 80 80 80 80 00"}) {
    auto b = hex(bad);
    ByteCursor c(b);
    EXPECT_FALSE(leb128_read_u32(c)) << bad;
    EXPECT_EQ(c.size(), b.size());
  }
  auto text = hex("03 61 62 63 64");
  ByteCursor c2(text);
  auto s = leb128_read_bytes(c2);
  ASSERT_TRUE(s);
  EXPECT_EQ(std::vector<uint8_t>(s->begin(), s->end()), hex("61 62 63"));
  EXPECT_EQ(c2.size(), 1u);
  auto short_text = hex("05 61");
  ByteCursor c3(short_text);
  EXPECT_FALSE(leb128_read_bytes(c3));
}

}  // namespace
}  // namespace v1::utils::codec
