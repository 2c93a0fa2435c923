#include "migrate/orchestrator/verify/sample.h"

#include <algorithm>
#include <utility>

namespace migrate::orchestrator::verify {

uint32_t sample_bucket(uint32_t account_id) {
  const uint32_t mixed = account_id * uint32_t{2654435761u};
  return (mixed >> 8) % 100;
}

namespace {

bool changed_since_last_run(const SelectionInput& input, const std::unordered_map<uint32_t, state::AccountRow>& rows,
                            uint32_t account_id) {
  if (!input.previous_run_start || rows.empty()) return false;
  auto it = rows.find(account_id);
  return it != rows.end() && it->second.updated_at >= *input.previous_run_start;
}

std::optional<state::AccountRow> take_row(std::unordered_map<uint32_t, state::AccountRow>& rows, uint32_t id) {
  auto it = rows.find(id);
  if (it == rows.end()) return std::nullopt;
  std::optional<state::AccountRow> row(std::move(it->second));
  rows.erase(it);
  return row;
}

}  // namespace

std::vector<SelectedAccount> select_accounts(const std::vector<model::AccountEntry>& accounts,
                                             std::unordered_map<uint32_t, state::AccountRow>& rows,
                                             const SelectionInput& input) {
  std::vector<SelectedAccount> selected;
  std::vector<model::AccountEntry> candidates;
  for (const auto& entry : accounts) {
    const bool chosen = changed_since_last_run(input, rows, entry.account_id) || input.full ||
                        sample_bucket(entry.account_id) < input.sample_percent;
    if (chosen) {
      selected.push_back({entry, take_row(rows, entry.account_id)});
    } else {
      candidates.push_back(entry);
    }
  }
  const uint64_t needed = input.min_accounts > selected.size() ? input.min_accounts - selected.size() : 0;
  const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(needed, candidates.size()));
  if (take == 0) return selected;
  if (take < candidates.size()) {
    auto key = [](const model::AccountEntry& e) { return std::pair{sample_bucket(e.account_id), e.account_id}; };
    std::nth_element(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take - 1), candidates.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    candidates.resize(take);
  }
  for (const auto& entry : candidates) selected.push_back({entry, take_row(rows, entry.account_id)});
  return selected;
}

}  // namespace migrate::orchestrator::verify
