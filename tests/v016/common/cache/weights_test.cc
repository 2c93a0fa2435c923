// Entry weights of the principal caches.
#include "v016/common/cache/weights.h"

#include <gtest/gtest.h>

namespace v016::common::cache {
namespace {

TEST(CacheWeights, Account) {
  EXPECT_EQ(weight(AccountWeightParts{}) + kEntryOverhead, 132u);
  AccountWeightParts r{"abc", {{"xy", 7}}, std::string("hello"), std::vector<std::string>{"a", "bc"}};
  EXPECT_EQ(weight(r), 128u + 3 + (24 + 2) + 5 + (16 + 1) + (16 + 2));
}

TEST(CacheWeights, Second) {
  EXPECT_EQ(weight(SecondWeightParts{}) + kEntryOverhead, 68u);
  EXPECT_EQ(weight(SecondWeightParts{{}, std::nullopt, DetailWeightParts{}}), 64u + 56);
  SecondWeightParts r{{"ab"}, std::string("xyz"), DetailWeightParts{{{1, 2}, {0, 1}}, 3}};
  EXPECT_EQ(weight(r), 64u + (16 + 2) + 3 + 56 + 40 * 4 + 40 * 3);
}

}  // namespace
}  // namespace v016::common::cache
