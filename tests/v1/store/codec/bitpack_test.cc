#include <gtest/gtest.h>

#include "v1/store/codec/bitpack.h"

namespace v1::store::codec::bitpack {
namespace {

std::vector<uint32_t> read_all(const Bytes& list) {
  auto it = BitpackIterator::over_list(list);
  std::vector<uint32_t> out;
  while (auto v = it.next()) out.push_back(*v);
  return out;
}

std::vector<uint32_t> iota(uint32_t from, uint32_t n) {
  std::vector<uint32_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = from + i;
  return v;
}

TEST(Bitpack, ShortListsArePlainLeb128) {
  Bytes list{31};
  for (uint32_t i = 0; i < 31; ++i) list.push_back(static_cast<uint8_t>(i * 3));
  auto out = read_all(list);
  ASSERT_EQ(out.size(), 31u);
  EXPECT_EQ(out[30], 90u);
  EXPECT_TRUE(read_all(Bytes{0}).empty());
  EXPECT_TRUE(read_all(Bytes{}).empty());
  EXPECT_EQ(read_all(Bytes{2, 0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), (std::vector<uint32_t>{128, 0xFFFFFFFF}));
  // A fifth byte above 15 ends the list.
  EXPECT_EQ(read_all(Bytes{2, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x10}), (std::vector<uint32_t>{5}));
}

TEST(Bitpack, BlockOf32) {
  // Width 0: every delta is 0, so the values run 0, 1, 2, ...
  EXPECT_EQ(read_all(Bytes{32, 0}), iota(0, 32));
  // Width 1, one word: delta 0 is 1, the rest 0.
  EXPECT_EQ(read_all(Bytes{32, 1, 0x01, 0x00, 0x00, 0x00}), iota(1, 32));
  // Width 2: delta 1 is 3 (bits 2 and 3 of the word).
  auto out = read_all(Bytes{32, 2, 0x0C, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[1], 4u);
  EXPECT_EQ(out[31], 34u);
}

TEST(Bitpack, BlockOf128InterleavesFourLanes) {
  Bytes list{0x80, 0x01, 1};
  // Word 0 of lanes 0..3: lane 1 carries delta 1 (position 0 of lane 1).
  const Bytes words{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  list.insert(list.end(), words.begin(), words.end());
  auto out = read_all(list);
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[1], 2u);
  EXPECT_EQ(out[127], 128u);
}

TEST(Bitpack, ThreeHundredIsBlocksOf256And32ThenTwelvePlain) {
  Bytes list{0xAC, 0x02, 0, 0};
  for (uint8_t v = 100; v < 112; ++v) list.push_back(v);
  auto out = read_all(list);
  ASSERT_EQ(out.size(), 300u);
  EXPECT_EQ(out[255], 255u);
  EXPECT_EQ(out[256], 256u);  // the second block continues from the first
  EXPECT_EQ(out[287], 287u);
  EXPECT_EQ(out[288], 100u);
  EXPECT_EQ(out[299], 111u);
}

TEST(Bitpack, TruncatedDataEndsTheList) {
  EXPECT_TRUE(read_all(Bytes{32, 1, 0x01}).empty());
  EXPECT_TRUE(read_all(Bytes{32, 33}).empty());
  EXPECT_EQ(read_all(Bytes{3, 1, 2}).size(), 2u);
}

}  // namespace
}  // namespace v1::store::codec::bitpack
