// The removal of settings objects that left the source, or that the
// conversion no longer produces, from the target, under the mass-removal
// guard: when too many objects of one kind would go, or every object of a
// scope kind (Account, Domain, Tenant), none of that kind is removed, and
// neither are the objects that depend on objects that stay.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "migrate/orchestrator/settings_copy/registry_keys.h"
#include "migrate/orchestrator/run_error.h"
#include "migrate/orchestrator/settings_converter.h"

namespace migrate::orchestrator {
class Context;
}  // namespace migrate::orchestrator

namespace migrate::orchestrator::settings_copy {

// The log target of the settings copy.
inline constexpr std::string_view kRegistryLogTarget = "migrate::orchestrator::registry";

struct RemovalPlan {
  // Keys to remove, in order: the dropped objects the target holds, those
  // that left the source, the pending leftovers.
  std::vector<ObjectKey> removal;
  // The removal keys that came from the pending leftovers.
  KeySet from_pending;
  // registry_object rows to delete at the end of the pass.
  std::vector<ObjectKey> row_deletions;
  // Per kind name: the rows whose status is not dropped.
  std::unordered_map<std::string, uint64_t> tracked_counts;
  // The target names of Account, Domain and Tenant, and the converted
  // objects counted per scope kind.
  std::vector<std::string> scope_kinds;
  std::unordered_map<std::string, uint64_t> scope_counts;
  // The pass driver held the removal of missing accounts.
  bool account_removal_held = false;
};

struct RemovalOutcome {
  // The keys deleted from the target.
  std::vector<ObjectKey> removed;
  // The keys the guard kept in the target.
  KeySet held;
};

// Applies the guard (unless --allow-mass-removal), holds the dependents of
// held objects, records the guard's items, takes held keys off the plan's
// row deletions and deletes the rest from the target in chunks of the
// batch size, each marked pending first.
std::expected<RemovalOutcome, RunError> remove_objects(Context& ctx, const SettingsConverter& settings,
                                                       RemovalPlan& plan, std::stop_token st = {});

}  // namespace migrate::orchestrator::settings_copy
