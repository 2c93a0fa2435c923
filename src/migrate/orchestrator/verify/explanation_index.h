// The explanations that the report rows of earlier runs give for later
// verification differences, by object, and the change-log rows they name.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/collection.h"
#include "state/report.h"

namespace migrate::orchestrator::verify {

// The runs whose rows count: warnings from `first` on, errors from `first`
// up to `last`.
struct RunWindow {
  std::optional<int64_t> first;
  std::optional<int64_t> last;
};

// The explanation a report row gives within the window: a warning's own
// (never a change-log row's), an error's own, or "missing" for an error of
// category skipped or failed without one; none otherwise.
std::optional<model::Explanation> row_explanation(const state::ReportRow& row, const RunWindow& window);

class ExplanationIndex {
 public:
  static ExplanationIndex build(const std::vector<state::ReportRow>& rows, const RunWindow& window);

  // The explanations of one object, in the order first seen; empty when none.
  const std::vector<model::Explanation>& lookup(model::Collection collection, uint32_t object_id) const;

  bool has_log_row(uint8_t collection, uint64_t change_id) const;

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<uint8_t, uint64_t>& p) const noexcept {
      return std::hash<uint64_t>()(p.second * 31 + p.first);
    }
  };
  std::unordered_map<uint64_t, std::vector<model::Explanation>> by_object_;
  std::unordered_set<std::pair<uint8_t, uint64_t>, PairHash> log_rows_;
};

}  // namespace migrate::orchestrator::verify
