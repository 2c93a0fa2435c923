#include "platform/codec/leb128.h"

#include <gtest/gtest.h>

#include "platform/codec/cursor.h"
#include "platform/codec/fixed.h"

namespace platform::codec {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes put(uint64_t v) {
  Bytes out;
  put_leb128(out, v);
  return out;
}

TEST(Leb128Test, WritesShortestForm) {
  EXPECT_EQ(put(0), (Bytes{0x00}));
  EXPECT_EQ(put(127), (Bytes{0x7F}));
  EXPECT_EQ(put(128), (Bytes{0x80, 0x01}));
  EXPECT_EQ(put(300), (Bytes{0xAC, 0x02}));
  EXPECT_EQ(put(16384), (Bytes{0x80, 0x80, 0x01}));
  EXPECT_EQ(put(UINT64_MAX),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
  EXPECT_EQ(leb128_size(UINT64_MAX), 10u);
  EXPECT_EQ(leb128_size(127), 1u);
}

struct ReadCase {
  const char* name;
  Bytes in;
  std::size_t max_bytes;
  unsigned width;
  std::optional<uint64_t> want;
  std::size_t consumed;
};

TEST(Leb128Test, ReadsWithinByteLimits) {
  const Bytes nine80 = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  auto with = [&](uint8_t last) {
    Bytes b = nine80;
    b.push_back(last);
    return b;
  };
  const ReadCase cases[] = {
      {"overlong zero", {0x80, 0x00}, 10, 64, 0, 2},
      {"tenth byte bit 0", with(0x01), 10, 64, uint64_t{1} << 63, 10},
      {"tenth byte high bits dropped", with(0x02), 10, 64, 0, 10},
      {"tenth byte continues", with(0x80), 10, 64, std::nullopt, 0},
      {"max 64", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 10, 64, UINT64_MAX, 10},
      {"cut off", {0x80, 0x80}, 10, 64, std::nullopt, 0},
      {"empty", {}, 10, 64, std::nullopt, 0},
      {"16-bit modulo", {0x80, 0x80, 0x04}, 3, 16, 0, 3},
      {"16-bit third continues", {0x80, 0x80, 0x80}, 3, 16, std::nullopt, 0},
      {"32-bit max", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 5, 32, 0xFFFFFFFFu, 5},
      {"32-bit fifth continues", {0xFF, 0xFF, 0xFF, 0xFF, 0x8F}, 5, 32, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    std::size_t used = 0;
    auto got = get_leb128(c.in, c.max_bytes, c.width, &used);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(used, c.consumed) << c.name;
  }
}

TEST(Leb128Test, RoundTripsEveryBitLength) {
  for (unsigned bits = 0; bits < 64; ++bits) {
    for (uint64_t v : {uint64_t{1} << bits, (uint64_t{1} << bits) - 1}) {
      Bytes b = put(v);
      std::size_t used = 0;
      EXPECT_EQ(get_leb128(b, 10, 64, &used), v);
      EXPECT_EQ(used, b.size());
    }
  }
}

TEST(FixedTest, BigAndLittleEndian) {
  Bytes b;
  put_u32_be(b, 0x01020304);
  put_u32_le(b, 0x01020304);
  put_u64_be(b, 0x65928D20);
  EXPECT_EQ(b, (Bytes{1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 0, 0, 0x65, 0x92, 0x8D, 0x20}));
  EXPECT_EQ(decode_fixed_be<uint32_t>(b.data()), 0x01020304u);
  EXPECT_EQ(decode_fixed_le<uint32_t>(b.data() + 4), 0x01020304u);
  EXPECT_EQ(decode_fixed_be<int64_t>(b.data() + 8), 0x65928D20);
}

TEST(CursorTest, RefusesShortInputAndKeepsPosition) {
  const Bytes b = {0x01, 0x02, 0x03, 0xAC, 0x02};
  Cursor c(b);
  EXPECT_EQ(c.read_fixed_be<uint16_t>(), 0x0102);
  EXPECT_EQ(c.read_fixed_be<uint32_t>(), std::nullopt);
  EXPECT_EQ(c.position(), 2u);
  EXPECT_EQ(c.read_u8(), 0x03);
  EXPECT_EQ(c.read_leb128_u64(), 300u);
  EXPECT_TRUE(c.at_end());
  EXPECT_EQ(c.read_u8(), std::nullopt);
  EXPECT_EQ(c.read_bytes(1), std::nullopt);
  EXPECT_EQ(c.read_leb128_u16(), std::nullopt);
}

}  // namespace
}  // namespace platform::codec
