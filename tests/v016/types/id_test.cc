#include "v016/types/id.h"

#include <gtest/gtest.h>

namespace v016::types {
namespace {

TEST(V016Id, ToBase32AndDisplay) {
  EXPECT_EQ(Id::to_base32(0), "a");
  EXPECT_EQ(Id::to_base32(1000), "3i");
  EXPECT_EQ(Id(UINT64_MAX).to_base32(), "p333333333333");
  // Width, fill and alignment requests are ignored.
  EXPECT_EQ(fmt::format("[{:>10}]", Id(32)), "[ba]");
  EXPECT_EQ(fmt::format("{}", Id(1ULL << 60)), "baaaaaaaaaaaa");
}

TEST(V016Id, RegistryReading) {
  EXPECT_EQ(Id::from_base32(""), Id(0));
  EXPECT_EQ(Id::from_base32("7"), Id(26));
  EXPECT_EQ(Id::from_base32("aab"), Id(1));
  EXPECT_EQ(Id::from_base32("p333333333333"), Id(UINT64_MAX));
  // Digits beyond 64 bits shift the oldest bits out.
  EXPECT_EQ(Id::from_base32("bab"), Id(1025));
  EXPECT_EQ(Id::from_base32("babaaaaaaaaaaaa"), Id(1ULL << 60));
  EXPECT_FALSE(Id::from_base32("B"));
  EXPECT_FALSE(Id::from_base32("a-b"));
}

}  // namespace
}  // namespace v016::types
