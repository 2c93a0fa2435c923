#include "platform/codec/prefix_varint.h"

#include <gtest/gtest.h>

#include "platform/codec/zigzag.h"

namespace platform::codec {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes put_varint(uint64_t v) {
  Bytes out;
  put_prefix_varint(out, v);
  return out;
}

TEST(PrefixVarintTest, FixedForms) {
  struct Case {
    uint64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x01}},
      {1, {0x03}},
      {10, {0x15}},
      {127, {0xFF}},
      {128, {0x02, 0x02}},
      {300, {0xB2, 0x04}},
      {16383, {0xFE, 0xFF}},
      {16384, {0x04, 0x00, 0x02}},
      {(uint64_t{1} << 56) - 1, {0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {uint64_t{1} << 56, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
      {~uint64_t{0}, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(put_varint(c.value), c.bytes) << c.value;
    std::size_t used = 0;
    EXPECT_EQ(get_prefix_varint(c.bytes, &used), c.value);
    EXPECT_EQ(used, c.bytes.size());
  }
}

TEST(PrefixVarintTest, SizesAtTheBoundaries) {
  struct Case {
    uint64_t value;
    std::size_t size;
  } cases[] = {{0, 1},
               {127, 1},
               {128, 2},
               {16383, 2},
               {16384, 3},
               {(uint64_t{1} << 21) - 1, 3},
               {uint64_t{1} << 21, 4},
               {(uint64_t{1} << 28) - 1, 4},
               {uint64_t{1} << 28, 5},
               {(uint64_t{1} << 35) - 1, 5},
               {uint64_t{1} << 35, 6},
               {uint64_t{1} << 49, 8},
               {(uint64_t{1} << 56) - 1, 8},
               {uint64_t{1} << 56, 9},
               {~uint64_t{0}, 9}};
  for (const auto& c : cases) {
    Bytes b = put_varint(c.value);
    EXPECT_EQ(b.size(), c.size) << c.value;
    EXPECT_EQ(prefix_varint_size(c.value), c.size) << c.value;
    std::size_t used = 0;
    b.push_back(0xAA);  // a following byte is not consumed
    EXPECT_EQ(get_prefix_varint(b, &used), c.value);
    EXPECT_EQ(used, c.size);
  }
}

TEST(PrefixVarintTest, LongerFormsAreAccepted) {
  std::size_t used = 0;
  EXPECT_EQ(get_prefix_varint(Bytes{0x02, 0x00}, &used), 0u);
  EXPECT_EQ(used, 2u);
  EXPECT_EQ(get_prefix_varint(Bytes{0x0A, 0x00}, nullptr), 2u);
  Bytes sized;
  put_prefix_varint_sized(sized, 4, 2);
  EXPECT_EQ(sized, (Bytes{0x12, 0x00}));
}

TEST(PrefixVarintTest, ShortInputFails) {
  EXPECT_FALSE(get_prefix_varint(Bytes{}, nullptr));
  EXPECT_FALSE(get_prefix_varint(Bytes{0x02}, nullptr));
  EXPECT_FALSE(get_prefix_varint(Bytes{0x04, 0x00}, nullptr));
  // The nine-byte form needs all eight value bytes.
  EXPECT_FALSE(get_prefix_varint(Bytes{0x00, 1, 2, 3, 4, 5, 6, 7}, nullptr));
}

TEST(ZigzagTest, MapsSignedNumbers) {
  struct Case {
    int64_t v;
    uint64_t z;
  } cases[] = {{0, 0}, {-1, 1}, {1, 2}, {-2, 3}, {INT64_MAX, ~uint64_t{0} - 1}, {INT64_MIN, ~uint64_t{0}}};
  for (const auto& c : cases) {
    EXPECT_EQ(zigzag_encode(c.v), c.z) << c.v;
    EXPECT_EQ(zigzag_decode(c.z), c.v) << c.z;
  }
  EXPECT_EQ(put_varint(zigzag_encode(-1)), (Bytes{0x03}));
  EXPECT_EQ(put_varint(zigzag_encode(1)), (Bytes{0x05}));
}

}  // namespace
}  // namespace platform::codec
