#include "migrate/orchestrator/account_job_shaping.h"

#include <limits>
#include <unordered_map>

#include <fmt/format.h>

namespace migrate::orchestrator::job {
namespace {

uint64_t saturating_add(uint64_t a, uint64_t b) {
  uint64_t out = 0;
  return __builtin_add_overflow(a, b, &out) ? std::numeric_limits<uint64_t>::max() : out;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
  uint64_t out = 0;
  return __builtin_mul_overflow(a, b, &out) ? std::numeric_limits<uint64_t>::max() : out;
}

model::Error not_advanced(model::Collection requested, std::optional<uint32_t> cursor) {
  return model::Error(model::ErrorClass::Account,
                      fmt::format("source scan of {} did not advance past {}", model::collection_name(requested),
                                  cursor.value_or(0)));
}

}  // namespace

std::expected<std::optional<uint32_t>, model::Error> check_source_page(const SourcePage& page,
                                                                        model::Collection requested,
                                                                        std::optional<uint32_t> cursor) {
  if (!page.advanced_to) return std::nullopt;
  if (page.collection != requested) {
    return std::unexpected(model::wrong_collection_error(page.collection, requested));
  }
  const uint32_t advanced = *page.advanced_to;
  if (cursor && advanced <= *cursor) return std::unexpected(not_advanced(requested, cursor));
  if (!page.records.empty()) {
    for (uint32_t id : {page.records.front().document_id, page.records.back().document_id}) {
      if ((cursor && id <= *cursor) || id > advanced) return std::unexpected(not_advanced(requested, cursor));
    }
  }
  return advanced;
}

uint64_t change_set_entry_size(uint64_t id_count) { return saturating_add(8, saturating_mul(id_count, 8)); }

uint64_t sized_records_entry_size(std::span<const uint64_t> record_sizes) {
  uint64_t sum = 0;
  for (uint64_t size : record_sizes) sum = saturating_add(sum, size);
  return saturating_add(8, sum & ~uint64_t{7});
}

uint64_t unsized_records_entry_size(uint64_t record_count) {
  return saturating_add(8, saturating_mul(record_count, 8));
}

uint64_t empty_entry_size() { return 8; }

std::size_t changelog_batch_len(std::span<const uint64_t> entry_sizes, uint64_t ops_limit, uint64_t bytes_limit) {
  const std::size_t most = static_cast<std::size_t>(
      std::min<uint64_t>(entry_sizes.size(), std::max<uint64_t>(ops_limit, 1)));
  if (most <= 1) return 1;
  uint64_t total = entry_sizes[0];
  std::size_t taken = 1;
  while (taken < most) {
    const uint64_t next = saturating_add(total, entry_sizes[taken]);
    if (next > bytes_limit) break;
    total = next;
    ++taken;
  }
  return taken;
}

std::vector<uint32_t> file_node_depths(std::span<const std::pair<uint32_t, std::optional<uint32_t>>> nodes) {
  std::unordered_map<uint32_t, std::optional<uint32_t>> parent_of;
  parent_of.reserve(nodes.size());
  for (const auto& [id, parent] : nodes) parent_of.emplace(id, parent);
  std::unordered_map<uint32_t, uint32_t> depth;
  depth.reserve(nodes.size());

  std::vector<uint32_t> walked;
  for (const auto& [id, parent] : nodes) {
    if (depth.contains(id)) continue;
    walked.clear();
    uint32_t base = 0;
    uint32_t current = id;
    for (;;) {
      if (auto known = depth.find(current); known != depth.end()) {
        base = known->second + 1;
        break;
      }
      walked.push_back(current);
      // Only a parent cycle makes the walk longer than the batch.
      if (walked.size() > nodes.size()) break;
      const auto& up = parent_of.at(current);
      if (!up || !parent_of.contains(*up)) break;
      current = *up;
    }
    for (auto it = walked.rbegin(); it != walked.rend(); ++it) {
      if (depth.contains(*it)) continue;
      depth.emplace(*it, base++);
    }
  }
  std::vector<uint32_t> out;
  out.reserve(nodes.size());
  for (const auto& node : nodes) out.push_back(depth.at(node.first));
  return out;
}

}  // namespace migrate::orchestrator::job
