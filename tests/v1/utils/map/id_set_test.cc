#include "v1/utils/map/id_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace v1::utils::map {
namespace {

std::vector<uint64_t> members(const IdSet& s) {
  std::vector<uint64_t> out;
  s.for_each([&](uint64_t id) { out.push_back(id); });
  std::sort(out.begin(), out.end());
  return out;
}

TEST(IdSet, DuplicateInsertKeepsOneMember) {
  IdSet s;
  s.insert(7);
  s.insert(7);
  EXPECT_EQ(s.size(), 1u);
  EXPECT_TRUE(s.contains(7));
  EXPECT_FALSE(s.contains(8));
}

TEST(IdSet, PromotesAtThe257thDistinctId) {
  IdSet s;
  for (uint64_t i = 0; i < 256; ++i) s.insert(i * 1000);
  EXPECT_FALSE(s.is_hashed());
  s.insert(5000);  // already listed
  EXPECT_FALSE(s.is_hashed());
  EXPECT_EQ(s.size(), 256u);
  s.insert(1);
  EXPECT_TRUE(s.is_hashed());
  EXPECT_EQ(s.size(), 257u);
  for (uint64_t i = 0; i < 256; ++i) EXPECT_TRUE(s.contains(i * 1000)) << i;
  EXPECT_TRUE(s.contains(1));
  s.insert(1);
  s.insert(2);
  EXPECT_TRUE(s.is_hashed());
  EXPECT_EQ(s.size(), 258u);
  // Removing members never returns to list mode.
  for (uint64_t i = 0; i < 256; ++i) EXPECT_TRUE(s.remove(i * 1000));
  EXPECT_TRUE(s.is_hashed());
  EXPECT_EQ(members(s), (std::vector<uint64_t>{1, 2}));
}

TEST(IdSet, RemoveInListMode) {
  IdSet s{1, 2, 3, 4};
  EXPECT_TRUE(s.remove(2));
  EXPECT_FALSE(s.remove(2));
  EXPECT_FALSE(s.is_hashed());
  // The last id took the freed place.
  std::vector<uint64_t> order;
  s.for_each([&](uint64_t id) { order.push_back(id); });
  EXPECT_EQ(order, (std::vector<uint64_t>{1, 4, 3}));
}

TEST(IdSet, RemoveFromMoreThan32MovesToHashMode) {
  IdSet s;
  for (uint64_t i = 0; i < 32; ++i) s.insert(i);
  EXPECT_FALSE(s.remove(100));
  EXPECT_FALSE(s.is_hashed());
  s.insert(32);
  EXPECT_FALSE(s.remove(100));
  EXPECT_TRUE(s.is_hashed());
  EXPECT_EQ(s.size(), 33u);
}

TEST(IdSet, CollectFromRange) {
  std::vector<uint64_t> ids;
  for (uint64_t i = 0; i < 600; ++i) ids.push_back(i % 300);
  IdSet s = IdSet::collect(ids);
  EXPECT_EQ(s.size(), 300u);
  EXPECT_TRUE(s.is_hashed());
}

TEST(IdSet, SwitchesToHashingWhenLarge) {
  IdSet s;
  for (uint64_t i = 0; i < 256; ++i) s.insert(i);
  EXPECT_FALSE(s.is_hashed());
  s.insert(256);
  EXPECT_TRUE(s.is_hashed());
  EXPECT_EQ(s.size(), 257u);
  IdSet r;
  for (uint64_t i = 0; i < 33; ++i) r.insert(i);
  r.remove(5);
  EXPECT_TRUE(r.is_hashed());
  EXPECT_FALSE(r.contains(5));
  IdSet small;
  small.insert(1);
  small.insert(1);
  small.insert(2);
  small.remove(1);
  EXPECT_EQ(members(small), (std::vector<uint64_t>{2}));
}

}  // namespace
}  // namespace v1::utils::map
