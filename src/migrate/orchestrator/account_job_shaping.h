// Small pure functions that guard and shape an account job's copy: the check
// of every page a paged source scan returns, the cut of the change-log
// replay into write batches, and the order of file nodes so that folders
// are written before their contents.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/collection.h"
#include "model/error.h"
#include "model/source_types.h"

namespace migrate::orchestrator::job {

// One page of a paged collection scan.
struct SourcePage {
  model::Collection collection = model::Collection::Email;
  // Ascending by document id.
  std::vector<model::SourceObject> records;
  // The id the scan advanced to with this page; none when the scan is over.
  std::optional<uint32_t> advanced_to;
};

// The id to continue after (none: the scan is over), or an account error:
//   "source returned {page's} records when {requested} was requested"
//   "source scan of {requested} did not advance past {cursor}" when the
//   advanced-to id is not past the cursor, or a record lies outside
//   (cursor, advanced-to]; without a cursor 0 is printed.
std::expected<std::optional<uint32_t>, model::Error> check_source_page(const SourcePage& page,
                                                                        model::Collection requested,
                                                                        std::optional<uint32_t> cursor);

// Estimated sizes of the three forms of change-log entry (8 bytes plus the
// content; sums saturate):
//   a change set: 8 per id over all its lists
//   records with known sizes: the sum of the sizes rounded down to a multiple of 8
//   records without sizes: 8 per record
//   an entry without content: nothing
uint64_t change_set_entry_size(uint64_t id_count);
uint64_t sized_records_entry_size(std::span<const uint64_t> record_sizes);
uint64_t unsized_records_entry_size(uint64_t record_count);
uint64_t empty_entry_size();

// How many leading entries (given by their estimated sizes) form the next
// write batch: at most max(ops_limit, 1), the first always, then each next
// one while the running total stays within `bytes_limit`.
// REQUIRES: !entry_sizes.empty().
std::size_t changelog_batch_len(std::span<const uint64_t> entry_sizes, uint64_t ops_limit, uint64_t bytes_limit);

// The depth of each node of a batch, by position: the number of its
// ancestors (through parents) that are in the batch. A parent cycle is cut
// where the walk has gone round the batch once.
std::vector<uint32_t> file_node_depths(std::span<const std::pair<uint32_t, std::optional<uint32_t>>> nodes);

// Sorts a batch of file-node records by depth, then by id, so that a folder
// precedes the nodes inside it when both are in the batch. `id_of(node)` and
// `parent_of(node)` (an optional id) read a record.
template <class Node, class IdOf, class ParentOf>
void order_file_nodes(std::vector<Node>& nodes, IdOf id_of, ParentOf parent_of) {
  std::vector<std::pair<uint32_t, std::optional<uint32_t>>> links;
  links.reserve(nodes.size());
  for (const auto& node : nodes) links.emplace_back(id_of(node), parent_of(node));
  const std::vector<uint32_t> depths = file_node_depths(links);
  std::vector<std::size_t> order(nodes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::pair(depths[a], links[a].first) < std::pair(depths[b], links[b].first);
  });
  std::vector<Node> sorted;
  sorted.reserve(nodes.size());
  for (std::size_t i : order) sorted.push_back(std::move(nodes[i]));
  nodes = std::move(sorted);
}

}  // namespace migrate::orchestrator::job
