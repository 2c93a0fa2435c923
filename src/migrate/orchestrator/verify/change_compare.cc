#include "migrate/orchestrator/verify/change_compare.h"

#include <algorithm>
#include <string>

namespace migrate::orchestrator::verify {

std::vector<uint64_t> sorted_unique(const std::vector<uint64_t>& ids) {
  std::vector<uint64_t> out = ids;
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {

bool holds_id(const std::vector<uint64_t>& sorted, uint64_t id) {
  return std::binary_search(sorted.begin(), sorted.end(), id);
}

}  // namespace

NetChanges net_changes(const model::ChangeSet& changes, ChangeHalf half) {
  const bool items = half == ChangeHalf::Items;
  const auto inserted = sorted_unique(items ? changes.inserted : changes.containers_inserted);
  const auto updated = sorted_unique(items ? changes.updated : changes.containers_updated);
  const auto deleted = sorted_unique(items ? changes.deleted : changes.containers_deleted);
  NetChanges net;
  for (uint64_t id : inserted)
    if (!holds_id(deleted, id)) net.created.push_back(id);
  for (uint64_t id : deleted)
    if (!holds_id(inserted, id)) net.destroyed.push_back(id);
  for (uint64_t id : updated)
    if (!holds_id(inserted, id) && !holds_id(deleted, id)) net.updated.push_back(id);
  return net;
}

namespace {

// The names of vanished items compare as multisets: in the given order
// when the stores agree exactly, else as sorted copies (repeats count).
bool same_vanished_names(const std::vector<std::string>& first, const std::vector<std::string>& second) {
  if (first.size() != second.size()) return false;
  if (first == second) return true;
  std::vector<std::string> a = first;
  std::vector<std::string> b = second;
  std::ranges::sort(a);
  std::ranges::sort(b);
  return a == b;
}

}  // namespace

bool same_change(const model::LogRow& first, const model::LogRow& second) {
  return same_vanished_names(first.vanished_names, second.vanished_names) &&
         net_changes(first.changes, ChangeHalf::Items) == net_changes(second.changes, ChangeHalf::Items) &&
         net_changes(first.changes, ChangeHalf::Containers) == net_changes(second.changes, ChangeHalf::Containers);
}

}  // namespace migrate::orchestrator::verify
