#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "migrate/orchestrator/verify/change_compare.h"
#include "migrate/orchestrator/verify/sample.h"

namespace {

using namespace migrate::orchestrator::verify;

std::vector<model::AccountEntry> account_range(uint32_t first, uint32_t last) {
  std::vector<model::AccountEntry> out;
  for (uint32_t id = first; id <= last; ++id) out.push_back({0, id});
  return out;
}

state::AccountRow row_updated_at(uint32_t id, int64_t at) {
  state::AccountRow row;
  row.account_id = id;
  row.updated_at = at;
  return row;
}

std::set<uint32_t> selected_ids(const std::vector<SelectedAccount>& selected) {
  std::set<uint32_t> out;
  for (const auto& s : selected) out.insert(s.entry.account_id);
  return out;
}

TEST(SampleBucket, FixedValues) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 89}, {2, 63}, {3, 53}, {42, 67}, {1000, 3}, {4294967295u, 26}};
  for (auto [id, bucket] : cases) EXPECT_EQ(sample_bucket(id), bucket) << id;
}

TEST(SelectAccounts, TopsUpTheSampleWithTheSmallestBuckets) {
  std::unordered_map<uint32_t, state::AccountRow> rows;
  auto selected = select_accounts(account_range(1, 20), rows, {false, 1, 16, std::nullopt});
  ASSERT_EQ(selected.size(), 16u);
  // Bucket 0 first, in listing order.
  EXPECT_EQ(selected[0].entry.account_id, 5u);
  EXPECT_EQ(selected[1].entry.account_id, 10u);
  const std::set<uint32_t> expected{5, 10, 15, 20, 4, 9, 14, 19, 13, 18, 3, 8, 2, 7, 12, 17};
  EXPECT_EQ(selected_ids(selected), expected);
}

TEST(SelectAccounts, ScopeAndChangedAccounts) {
  struct Case {
    const char* name;
    uint32_t accounts;
    SelectionInput input;
    uint32_t changed;  // accounts 1..changed have rows updated at 100
    std::size_t expected;
  };
  const Case cases[] = {
      {"fewer accounts than the minimum", 10, {false, 1, 16, std::nullopt}, 0, 10},
      {"full", 1000, {true, 0, 16, std::nullopt}, 0, 1000},
      {"percent 100", 1000, {false, 100, 16, std::nullopt}, 0, 1000},
      {"percent 0 takes the minimum", 1000, {false, 0, 16, std::nullopt}, 0, 16},
      {"changed accounts above the minimum", 1000, {false, 0, 16, 100}, 20, 20},
      {"no earlier run: nothing counts as changed", 1000, {false, 0, 16, std::nullopt}, 20, 16},
      {"changed at the previous start counts", 1000, {false, 0, 0, 100}, 3, 3},
      {"rows updated before the previous start do not count", 1000, {false, 0, 0, 101}, 3, 0},
  };
  for (const auto& c : cases) {
    std::unordered_map<uint32_t, state::AccountRow> rows;
    for (uint32_t id = 1; id <= c.changed; ++id) rows[id] = row_updated_at(id, 100);
    auto selected = select_accounts(account_range(1, c.accounts), rows, c.input);
    EXPECT_EQ(selected.size(), c.expected) << c.name;
  }
}

TEST(SelectAccounts, PercentZeroTakesTheSmallestBucketsAndCarriesRows) {
  std::unordered_map<uint32_t, state::AccountRow> rows;
  rows[5] = row_updated_at(5, 1);
  auto selected = select_accounts(account_range(1, 1000), rows, {false, 0, 16, std::nullopt});
  std::vector<std::pair<uint32_t, uint32_t>> keys;
  for (uint32_t id = 1; id <= 1000; ++id) keys.emplace_back(sample_bucket(id), id);
  std::sort(keys.begin(), keys.end());
  std::set<uint32_t> expected;
  for (std::size_t i = 0; i < 16; ++i) expected.insert(keys[i].second);
  EXPECT_EQ(selected_ids(selected), expected);
  auto five = std::find_if(selected.begin(), selected.end(), [](const auto& s) { return s.entry.account_id == 5; });
  ASSERT_NE(five, selected.end());
  ASSERT_TRUE(five->row.has_value());
  EXPECT_TRUE(rows.empty());
}

// The six lists in order: inserted, updated, deleted, then the same for
// containers.
using SixLists = std::array<std::vector<uint64_t>, 6>;

model::LogRow change_row(const SixLists& l) {
  model::ChangeSet set;
  set.inserted = l[0];
  set.updated = l[1];
  set.deleted = l[2];
  set.containers_inserted = l[3];
  set.containers_updated = l[4];
  set.containers_deleted = l[5];
  return model::LogRow{1, model::LogKind::Email, std::move(set)};
}

TEST(SameChange, ComparesNetEffects) {
  struct Case {
    const char* name;
    SixLists a;
    SixLists b;
    bool equal;
  };
  const Case cases[] = {
      {"repeated and unordered inserts", {{{5, 3, 3}}}, {{{3, 5}}}, true},
      {"insert and delete of one id cancel", {{{7}, {}, {7}}}, {}, true},
      {"update of an inserted id", {{{4}, {4}}}, {{{4}}}, true},
      {"update of a deleted container", {{{}, {}, {}, {}, {2}, {2}}}, {{{}, {}, {}, {}, {}, {2}}}, true},
      {"an update more", {{{}, {1}}}, {}, false},
      {"item against container", {{{1}}}, {{{}, {}, {}, {1}}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_change(change_row(c.a), change_row(c.b)), c.equal) << c.name;
    EXPECT_EQ(same_change(change_row(c.b), change_row(c.a)), c.equal) << c.name;
  }
}

TEST(SameChange, VanishedNamesCompareAsMultisets) {
  struct Case {
    const char* name;
    std::vector<std::string> a;
    std::vector<std::string> b;
    bool equal;
  };
  const Case cases[] = {
      {"same order", {"a/b", "a/c"}, {"a/b", "a/c"}, true},
      {"other order", {"a/c", "a/b"}, {"a/b", "a/c"}, true},
      {"a repeat counts", {"a/b", "a/b"}, {"a/b"}, false},
      {"a name lost", {"a/b"}, {}, false},
      {"another name", {"a/b"}, {"a/x"}, false},
  };
  for (const auto& c : cases) {
    model::LogRow a{1, model::LogKind::VanishedFileNode, {}, c.a};
    model::LogRow b{1, model::LogKind::VanishedFileNode, {}, c.b};
    EXPECT_EQ(same_change(a, b), c.equal) << c.name;
    EXPECT_EQ(same_change(b, a), c.equal) << c.name;
  }
}

TEST(SameChange, NetViewLists) {
  auto row = change_row({{{9, 1, 1, 4}, {4, 6, 6, 2}, {4, 8}}});
  auto net = net_changes(row.changes, ChangeHalf::Items);
  EXPECT_EQ(net.created, (std::vector<uint64_t>{1, 9}));
  EXPECT_EQ(net.destroyed, (std::vector<uint64_t>{8}));
  EXPECT_EQ(net.updated, (std::vector<uint64_t>{2, 6}));
  EXPECT_EQ(sorted_unique({3, 1, 3, 2}), (std::vector<uint64_t>{1, 2, 3}));
}

}  // namespace
