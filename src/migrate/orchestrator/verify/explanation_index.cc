#include "migrate/orchestrator/verify/explanation_index.h"

#include <algorithm>

namespace migrate::orchestrator::verify {

namespace {

uint64_t object_key(model::Collection c, uint32_t id) { return uint64_t{static_cast<uint8_t>(c)} << 32 | id; }

}  // namespace

std::optional<model::Explanation> row_explanation(const state::ReportRow& row, const RunWindow& window) {
  using Kind = model::Explanation::Kind;
  if (window.first && row.run_id < *window.first) return std::nullopt;
  if (row.severity == model::Severity::Warning) {
    if (!row.explains || row.explains->kind == Kind::LogRow) return std::nullopt;
    return row.explains;
  }
  if (row.severity != model::Severity::Error) return std::nullopt;
  if (!window.last || row.run_id > *window.last) return std::nullopt;
  if (row.explains) return row.explains;
  if (row.category == "skipped" || row.category == "failed") return model::Explanation::simple(Kind::Missing);
  return std::nullopt;
}

ExplanationIndex ExplanationIndex::build(const std::vector<state::ReportRow>& rows, const RunWindow& window) {
  using Kind = model::Explanation::Kind;
  ExplanationIndex index;
  for (const auto& row : rows) {
    std::optional<model::Explanation> candidate = row_explanation(row, window);
    if (!candidate) continue;
    if (candidate->kind == Kind::LogRow) {
      index.log_rows_.emplace(candidate->collection, candidate->number);
      continue;
    }
    if (!row.object || !row.object_id || *row.object_id < 0 || *row.object_id >= (int64_t{1} << 32)) continue;
    auto collection = model::collection_from_name(*row.object);
    if (!collection) continue;
    auto& list = index.by_object_[object_key(*collection, static_cast<uint32_t>(*row.object_id))];
    if (std::find(list.begin(), list.end(), *candidate) == list.end()) list.push_back(std::move(*candidate));
  }
  return index;
}

const std::vector<model::Explanation>& ExplanationIndex::lookup(model::Collection collection,
                                                               uint32_t object_id) const {
  static const std::vector<model::Explanation> kNone;
  auto it = by_object_.find(object_key(collection, object_id));
  return it == by_object_.end() ? kNone : it->second;
}

bool ExplanationIndex::has_log_row(uint8_t collection, uint64_t change_id) const {
  return log_rows_.contains({collection, change_id});
}

}  // namespace migrate::orchestrator::verify
