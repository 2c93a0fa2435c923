#include "source_v016/change_log_value.h"

#include <gtest/gtest.h>

#include <set>

#include "v016/store/change_log.h"

namespace source_v016 {
namespace {

using v016::store::Bytes;

TEST(ChangeLogValueTest, ChangeSetVectors) {
  // Seven empty lists.
  auto empty = decode_change_set(Bytes(7, 0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, DecodedChangeSet{});

  // One inserted item 300, as the batch writer stores it.
  auto one = decode_change_set(Bytes{0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xAC, 0x02});
  ASSERT_TRUE(one);
  DecodedChangeSet expected;
  expected.inserted = {300};
  EXPECT_EQ(*one, expected);

  // Every list in stored order, repeats kept, then ignored trailing bytes.
  auto all = decode_change_set(Bytes{1, 1, 1, 1, 1, 1, 2, 10, 20, 30, 40, 50, 60, 70, 70, 0xFF, 0xFF});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->container_inserted, std::vector<uint64_t>{10});
  EXPECT_EQ(all->container_updated, std::vector<uint64_t>{20});
  EXPECT_EQ(all->child_updated, std::vector<uint64_t>{30});
  EXPECT_EQ(all->container_deleted, std::vector<uint64_t>{40});
  EXPECT_EQ(all->inserted, std::vector<uint64_t>{50});
  EXPECT_EQ(all->updated, std::vector<uint64_t>{60});
  EXPECT_EQ(all->deleted, (std::vector<uint64_t>{70, 70}));
}

TEST(ChangeLogValueTest, ChangeSetLimits) {
  const Bytes ten_ff = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  auto with_tenth = [&](uint8_t tenth) {
    Bytes v = {0, 0, 0, 0, 1, 0, 0};
    Bytes id = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, tenth};
    v.insert(v.end(), id.begin(), id.end());
    return decode_change_set(v);
  };
  ASSERT_TRUE(with_tenth(0x01));
  EXPECT_EQ(with_tenth(0x01)->inserted, std::vector<uint64_t>{uint64_t{1} << 63});
  ASSERT_TRUE(with_tenth(0x02));
  EXPECT_EQ(with_tenth(0x02)->inserted, std::vector<uint64_t>{0});
  EXPECT_FALSE(with_tenth(0x80));

  // Counts promising more ids than the value holds.
  EXPECT_FALSE(decode_change_set(Bytes{3, 0, 0, 0, 0, 0, 0, 1, 2}));
  // Ends inside the counts, or inside a number.
  EXPECT_FALSE(decode_change_set(Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(decode_change_set(Bytes{0, 0, 0, 0, 1, 0, 0, 0x80}));
  // A huge count in a short value fails without reserving for it.
  EXPECT_FALSE(decode_change_set(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0}));
}

TEST(ChangeLogValueTest, ChangeSetReadsWhatTheBatchWriterStores) {
  v016::store::ChangeSet set;
  set.container_inserted = {1, 200};
  set.child_updated = {7};
  set.inserted = {(uint64_t{5} << 32) | 9, 300};
  set.deleted = {uint64_t{1} << 40};
  auto decoded = decode_change_set(set.serialize());
  ASSERT_TRUE(decoded);
  auto as_set = [](const std::vector<uint64_t>& v) { return std::set<uint64_t>(v.begin(), v.end()); };
  EXPECT_EQ(as_set(decoded->container_inserted), (std::set<uint64_t>{1, 200}));
  EXPECT_TRUE(decoded->container_updated.empty());
  EXPECT_EQ(as_set(decoded->child_updated), (std::set<uint64_t>{7}));
  EXPECT_TRUE(decoded->container_deleted.empty());
  EXPECT_EQ(as_set(decoded->inserted), (std::set<uint64_t>{(uint64_t{5} << 32) | 9, 300}));
  EXPECT_TRUE(decoded->updated.empty());
  EXPECT_EQ(decoded->deleted, std::vector<uint64_t>{uint64_t{1} << 40});
}

TEST(ChangeLogValueTest, VanishedRows) {
  auto ids = split_nul_strings(251, Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0x80, 0, 0, 0, 0, 0, 0, 2});
  ASSERT_TRUE(ids);
  EXPECT_EQ(std::get<std::vector<uint64_t>>(*ids), (std::vector<uint64_t>{1, 0x8000000000000002}));
  EXPECT_FALSE(split_nul_strings(251, Bytes(12, 0)));

  auto names = split_nul_strings(252, Bytes{0x61, 0x00, 0x00});
  ASSERT_TRUE(names);
  EXPECT_EQ(std::get<std::vector<std::string>>(*names), (std::vector<std::string>{"a", ""}));
  auto one_empty = split_nul_strings(254, Bytes{0x00});
  ASSERT_TRUE(one_empty);
  EXPECT_EQ(std::get<std::vector<std::string>>(*one_empty), std::vector<std::string>{""});
  for (uint8_t collection : {252, 253, 254}) EXPECT_FALSE(split_nul_strings(collection, Bytes{0x61}));
  EXPECT_FALSE(split_nul_strings(253, Bytes{0xC3, 0x28, 0x00}));
}

}  // namespace
}  // namespace source_v016
