#include "migrate/commands/outstanding.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "model/collection.h"

namespace migrate::commands::final_report {
namespace {

std::size_t mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// What makes two rows reports of the same thing: account, object and object
// id when the row has both an object and an id, else account, object and
// message.
struct CollapseKey {
  std::optional<uint32_t> account;
  std::optional<std::string> object;
  std::optional<int64_t> object_id;  // set only in the first form
  std::optional<std::string> message;  // set only in the second form

  friend bool operator==(const CollapseKey&, const CollapseKey&) = default;
};

struct CollapseKeyHash {
  std::size_t operator()(const CollapseKey& k) const {
    std::size_t h = std::hash<std::optional<uint32_t>>{}(k.account);
    h = mix(h, std::hash<std::optional<std::string>>{}(k.object));
    h = mix(h, std::hash<std::optional<int64_t>>{}(k.object_id));
    return mix(h, std::hash<std::optional<std::string>>{}(k.message));
  }
};

CollapseKey collapse_key(const state::ReportRow& row) {
  if (row.object && row.object_id) return {row.account_id, row.object, row.object_id, std::nullopt};
  return {row.account_id, row.object, std::nullopt, row.message};
}

void sort_by_id(std::vector<state::ReportRow>& rows) {
  // std::optional orders an absent id before every present one.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

enum class Placement { Error, Warning, LeftOut };

Placement classify(const state::ReportRow& row, const OutstandingContext& context) {
  const bool is_error = row.severity == model::Severity::Error;
  if (!row.account_id && row.object && is_global_data_object(*row.object)) {
    const bool current = std::find(context.current_runs.begin(), context.current_runs.end(), row.run_id) !=
                         context.current_runs.end();
    if (!current) return Placement::LeftOut;
    return is_error ? Placement::Error : Placement::Warning;
  }
  if (!is_error) return Placement::Warning;
  if (row.account_id) {
    if (!row.object || !row.object_id || context.resolved.empty()) return Placement::Error;
    const auto collection = model::collection_from_name(*row.object);
    if (!collection || *row.object_id < 0 || *row.object_id > int64_t{UINT32_MAX}) return Placement::Error;
    const state::FailedObject key{*row.account_id, *collection, static_cast<uint32_t>(*row.object_id)};
    return context.resolved.contains(key) ? Placement::LeftOut : Placement::Error;
  }
  if (row.object) {
    std::optional<uint64_t> id;
    if (row.object_id) id = static_cast<uint64_t>(*row.object_id);
    const auto found = context.registry_states.find(state::RegistryKey{*row.object, id});
    if (found != context.registry_states.end() && found->second != state::RegistryStatus::Error) {
      return Placement::LeftOut;
    }
  }
  return Placement::Error;
}

}  // namespace

std::size_t RegistryKeyHash::operator()(const state::RegistryKey& key) const {
  return mix(std::hash<std::string>{}(key.object), std::hash<std::optional<uint64_t>>{}(key.id));
}

std::size_t ResolvedObjectHash::operator()(const state::FailedObject& object) const {
  const uint64_t packed = (uint64_t{object.account_id} << 32) | object.object_id;
  return mix(std::hash<uint64_t>{}(packed), static_cast<std::size_t>(object.collection));
}

bool is_global_data_object(std::string_view object) {
  static constexpr std::array<std::string_view, 6> kNames = {"Task",          "tlsReport",   "spamTrainer",
                                                             "dmarcReport",   "queuedMessage", "spamClassifier"};
  return std::find(kNames.begin(), kNames.end(), object) != kNames.end();
}

Outstanding outstanding_rows(std::vector<state::ReportRow> rows, const OutstandingContext& context) {
  const uint64_t total = rows.size();
  const auto error_rows = static_cast<uint64_t>(
      std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.severity == model::Severity::Error; }));
  sort_by_id(rows);

  // The latest row (by id) of each key replaces the earlier ones.
  std::vector<state::ReportRow> kept;
  kept.reserve(rows.size());
  std::unordered_map<CollapseKey, std::size_t, CollapseKeyHash> index;
  index.reserve(rows.size());
  for (auto& row : rows) {
    auto [it, inserted] = index.try_emplace(collapse_key(row), kept.size());
    if (inserted) {
      kept.push_back(std::move(row));
    } else {
      kept[it->second] = std::move(row);
    }
  }

  Outstanding out;
  for (auto& row : kept) {
    switch (classify(row, context)) {
      case Placement::Error:
        out.errors.push_back(std::move(row));
        break;
      case Placement::Warning:
        out.warnings.push_back(std::move(row));
        break;
      case Placement::LeftOut:
        break;
    }
  }
  sort_by_id(out.errors);
  sort_by_id(out.warnings);
  out.errors_left_out = error_rows - out.errors.size();
  out.others_left_out = (total - error_rows) - out.warnings.size();
  return out;
}

}  // namespace migrate::commands::final_report
