#include "v1/registry/index/index_value.h"

#include <gtest/gtest.h>

namespace v1::registry {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(IndexValue, KeyFormEndsATextWithAZeroByte) {
  EXPECT_EQ(IndexValue::text("ab").to_key_bytes(), (Bytes{0x61, 0x62, 0x00}));
  EXPECT_EQ(IndexValue::text("").to_key_bytes(), (Bytes{0x00}));
  EXPECT_EQ(IndexValue::bytes("ab").to_key_bytes(), (Bytes{0x61, 0x62}));
  EXPECT_EQ(IndexValue::u64(0x0102).to_key_bytes(), (Bytes{0, 0, 0, 0, 0, 0, 0x01, 0x02}));
  EXPECT_EQ(IndexValue::u32(1).to_key_bytes(), (Bytes{0, 0, 0, 1}));
  EXPECT_EQ(IndexValue::u16(0x0A0B).to_key_bytes(), (Bytes{0x0A, 0x0B}));
  EXPECT_EQ(IndexValue::none().to_key_bytes(), Bytes{});
  EXPECT_EQ(IndexValue::text("ab").to_bytes(), (Bytes{0x61, 0x62}));
}

TEST(IndexValue, PairForm) {
  struct Case {
    IndexValue first;
    IndexValue second;
    Bytes bytes;
  };
  const Case cases[] = {
      {IndexValue::u32(1), IndexValue::text("x"), {0x00, 0x00, 0x00, 0x01, 0x00, 0x78}},
      {IndexValue::text("x"), IndexValue::u64(7), {0x78, 0, 0, 0, 0, 0, 0, 0, 0x07}},
      {IndexValue::text("ab"), IndexValue::none(), {0x61, 0x62}},
      {IndexValue::bytes("a"), IndexValue::bytes("b"), {0x61, 0x00, 0x62}},
      {IndexValue::u16(2), IndexValue::u16(3), {0x00, 0x02, 0x00, 0x03}},
      {IndexValue::none(), IndexValue::text(""), {0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(IndexValue::pair_to_bytes(c.first, c.second), c.bytes);
}

}  // namespace
}  // namespace v1::registry
