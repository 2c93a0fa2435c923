// The selection of the report rows that the final run's report lists as
// outstanding: repeated reports of one thing collapse into the latest, rows
// about global data count only from the current runs, and errors about
// objects that were repaired since (settings objects now ok or dropped,
// documents found resolved) are left out.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "state/enums.h"
#include "state/registry.h"
#include "state/report.h"

namespace migrate::commands::final_report {

struct RegistryKeyHash {
  std::size_t operator()(const state::RegistryKey& key) const;
};
struct ResolvedObjectHash {
  std::size_t operator()(const state::FailedObject& object) const;
};

struct OutstandingContext {
  // The runs whose rows about global data still count.
  std::vector<int64_t> current_runs;
  // The current status of each settings object.
  std::unordered_map<state::RegistryKey, state::RegistryStatus, RegistryKeyHash> registry_states;
  // The (account, collection, document) triples found resolved.
  std::unordered_set<state::FailedObject, ResolvedObjectHash> resolved;
};

struct Outstanding {
  // Both ascending by id, a row without id first.
  std::vector<state::ReportRow> errors;
  std::vector<state::ReportRow> warnings;
  // Input rows of severity error, and of the other severities, not listed.
  uint64_t errors_left_out = 0;
  uint64_t others_left_out = 0;
};

// The global data object names whose rows only count from the current runs.
bool is_global_data_object(std::string_view object);

// Selects the outstanding rows of `rows` (all error and warning rows the
// report writer collected, in any order). Never fails.
Outstanding outstanding_rows(std::vector<state::ReportRow> rows, const OutstandingContext& context);

}  // namespace migrate::commands::final_report
