#include "model/global_cursor.h"

#include <gtest/gtest.h>

namespace model {
namespace {

using ByteVec = std::vector<uint8_t>;

std::expected<GlobalCursor, Error> decode(const ByteVec& b) { return GlobalCursor::decode(std::span<const uint8_t>(b)); }

TEST(GlobalCursor, NoBytesIsTheStart) {
  auto c = GlobalCursor::decode(std::nullopt);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, GlobalCursor{});
}

TEST(GlobalCursor, FixedVectors) {
  struct Case {
    ByteVec bytes;
    GlobalCursor expected;
  };
  const Case cases[] = {
      {{0x01, 0, 0, 0, 0, 0, 0, 0, 0x2A}, {1, std::nullopt, 42}},
      {{0x00, 0, 0, 0, 0, 0, 0, 0, 0x07}, {0, 7, std::nullopt}},
      {{0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {0, 5, GlobalCursor::FINISHED}},
      {{0x00, 0x02, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0x01, 0x00}, {0, std::nullopt, 256}},
      {{0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}, {1, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    auto got = decode(c.bytes);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(GlobalCursor, EncodesTheEighteenByteForm) {
  GlobalCursor c{1, 0x0102030405060708ull, std::nullopt};
  EXPECT_EQ(c.encode(), (ByteVec{0x01, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (const GlobalCursor& g : {GlobalCursor{}, GlobalCursor{0, 5, GlobalCursor::FINISHED}, GlobalCursor{1, 0, 0}}) {
    EXPECT_EQ(decode(g.encode()), g);
  }
  // A short cursor comes back in the long form.
  auto short_form = decode({0x01, 0, 0, 0, 0, 0, 0, 0, 0x2A});
  EXPECT_EQ(short_form->encode(), (ByteVec{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2A}));
}

TEST(GlobalCursor, Refusals) {
  const ByteVec cases[] = {
      {},
      {0x02, 0, 0, 0, 0, 0, 0, 0, 0},
      {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      ByteVec(10, 0),
  };
  for (const auto& b : cases) {
    auto got = decode(b);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().to_string(), "fatal error: invalid global cursor");
  }
}

}  // namespace
}  // namespace model
