#include "v1/types/id.h"

#include <gtest/gtest.h>

namespace v1::types {
namespace {

TEST(V1Id, ToBase32AndDisplay) {
  EXPECT_EQ(Id::to_base32(0), "a");
  EXPECT_EQ(Id::to_base32(31), "3");
  EXPECT_EQ(Id::to_base32(32), "ba");
  EXPECT_EQ(Id(UINT64_MAX).to_base32(), "p333333333333");
  EXPECT_EQ(fmt::format("{:*^20}", Id(1000)), "3i");
}

TEST(V1Id, FromBase32) {
  struct Case {
    const char* text;
    std::optional<uint64_t> id;
  };
  const Case cases[] = {
      {"p333333333333", UINT64_MAX},
      {"q333333333333", std::nullopt},   // first of 13 digits above 15
      {"baaaaaaaaaaaaa", std::nullopt},  // 14 characters
      {"", std::nullopt},
      {"B", std::nullopt},
      {"aab", 1},
      {"3i", 1000},
      {"baaaaaaaaaaaa", 1ULL << 60},
      {"333333333333", (1ULL << 60) - 1},
      {"a b", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = Id::from_base32(c.text);
    if (c.id) {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(got->value(), *c.id) << c.text;
    } else {
      EXPECT_FALSE(got) << c.text;
    }
  }
}

}  // namespace
}  // namespace v1::types
