#include <gtest/gtest.h>

#include "migrate/orchestrator/account_job_shaping.h"

namespace migrate::orchestrator::job {
namespace {

using model::Collection;

SourcePage page(Collection c, std::vector<uint32_t> ids, std::optional<uint32_t> advanced) {
  SourcePage p;
  p.collection = c;
  for (uint32_t id : ids) p.records.push_back(model::SourceObject{id, false, {}});
  p.advanced_to = advanced;
  return p;
}

TEST(CheckSourcePage, AcceptsPagesThatMoveForward) {
  EXPECT_EQ(check_source_page(page(Collection::Email, {3, 9}, 9), Collection::Email, std::nullopt), 9u);
  EXPECT_EQ(check_source_page(page(Collection::Email, {}, 20), Collection::Email, 10u), 20u);
  EXPECT_EQ(check_source_page(page(Collection::Email, {11, 15}, 20), Collection::Email, 10u), 20u);
  // The end of the scan is not checked further.
  EXPECT_EQ(check_source_page(page(Collection::Calendar, {1}, std::nullopt), Collection::Email, 5u), std::nullopt);
}

TEST(CheckSourcePage, RefusesWrongCollectionsAndPagesThatDoNotAdvance) {
  const std::vector<std::tuple<SourcePage, std::optional<uint32_t>, std::string>> cases = {
      {page(Collection::Calendar, {1}, 1), std::nullopt, "source returned calendar records when email was requested"},
      {page(Collection::Email, {}, 10), 10u, "source scan of email did not advance past 10"},
      {page(Collection::Email, {}, 3), 10u, "source scan of email did not advance past 10"},
      {page(Collection::Email, {10, 12}, 20), 10u, "source scan of email did not advance past 10"},
      {page(Collection::Email, {12, 21}, 20), 10u, "source scan of email did not advance past 10"},
      {page(Collection::Email, {7}, 5), std::nullopt, "source scan of email did not advance past 0"},
  };
  for (const auto& [p, cursor, message] : cases) {
    auto r = check_source_page(p, Collection::Email, cursor);
    ASSERT_FALSE(r) << message;
    EXPECT_EQ(r.error(), model::Error(model::ErrorClass::Account, message));
  }
}

TEST(ChangelogBatch, EntrySizes) {
  EXPECT_EQ(change_set_entry_size(3), 32u);
  EXPECT_EQ(change_set_entry_size(UINT64_MAX), UINT64_MAX);
  const std::vector<uint64_t> sizes = {5, 10};
  EXPECT_EQ(sized_records_entry_size(sizes), 8u + 8u);
  const std::vector<uint64_t> huge = {UINT64_MAX, 1};
  EXPECT_EQ(sized_records_entry_size(huge), UINT64_MAX);
  EXPECT_EQ(unsized_records_entry_size(2), 24u);
  EXPECT_EQ(empty_entry_size(), 8u);
}

TEST(ChangelogBatch, Lengths) {
  const uint64_t million_ids = change_set_entry_size(1'000'000);
  const std::vector<uint64_t> big_first = {million_ids, 16, 16};
  EXPECT_EQ(changelog_batch_len(big_first, 1000, 5'242'880), 1u);
  const std::vector<uint64_t> big_second = {16, million_ids, 16};
  EXPECT_EQ(changelog_batch_len(big_second, 1000, 5'242'880), 1u);
  const std::vector<uint64_t> small(10, 8);
  EXPECT_EQ(changelog_batch_len(small, 1000, 5'242'880), 10u);
  EXPECT_EQ(changelog_batch_len(small, 4, 5'242'880), 4u);
  EXPECT_EQ(changelog_batch_len(small, 0, 5'242'880), 1u);
  EXPECT_EQ(changelog_batch_len(small, 1000, 24), 3u);  // a total of exactly the limit fits
  EXPECT_EQ(changelog_batch_len(small, 1000, 0), 1u);
  const std::vector<uint64_t> saturated = {UINT64_MAX, UINT64_MAX};
  EXPECT_EQ(changelog_batch_len(saturated, 10, UINT64_MAX), 2u);
}

struct Node {
  uint32_t id;
  std::optional<uint32_t> parent;
};

std::vector<uint32_t> ordered(std::vector<Node> nodes) {
  order_file_nodes(nodes, [](const Node& n) { return n.id; }, [](const Node& n) { return n.parent; });
  std::vector<uint32_t> ids;
  for (const auto& n : nodes) ids.push_back(n.id);
  return ids;
}

TEST(OrderFileNodes, FoldersFirst) {
  EXPECT_EQ(ordered({{5, 9}, {9, 2}, {2, std::nullopt}}), (std::vector<uint32_t>{2, 9, 5}));
  // Two nodes naming each other: the first gets depth 0.
  EXPECT_EQ(ordered({{8, 3}, {3, 8}}), (std::vector<uint32_t>{8, 3}));
  EXPECT_EQ(ordered({{7, 100}, {4, 100}, {6, std::nullopt}}), (std::vector<uint32_t>{4, 6, 7}));
  // Depths continue below a node whose depth is already known.
  EXPECT_EQ(ordered({{1, std::nullopt}, {30, 20}, {20, 1}, {10, 1}}), (std::vector<uint32_t>{1, 10, 20, 30}));
  EXPECT_EQ(ordered({}), (std::vector<uint32_t>{}));
}

TEST(OrderFileNodes, Depths) {
  const std::vector<std::pair<uint32_t, std::optional<uint32_t>>> nodes = {
      {1, 2}, {2, 3}, {3, 1}, {4, 4}, {5, 1}};
  EXPECT_EQ(file_node_depths(nodes), (std::vector<uint32_t>{2, 1, 0, 0, 3}));
}

}  // namespace
}  // namespace migrate::orchestrator::job
