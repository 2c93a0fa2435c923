// Rows of the run table as the state database hands them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/enums.h"

namespace state {

struct RunRow {
  int64_t id = 0;
  int64_t started_at = 0;
  std::optional<int64_t> finished_at;
  RunMode mode = RunMode::Incremental;
  RunStatus status = RunStatus::Running;
  // The statistics text the run was finished with (a JSON object), unparsed.
  std::optional<std::string> stats;

  friend bool operator==(const RunRow&, const RunRow&) = default;
};

// The reply of start_run: the new run's id and the ids of the runs that were
// still "running" and are now "interrupted".
struct StartedRun {
  int64_t run_id = 0;
  std::vector<int64_t> interrupted;
};

}  // namespace state
