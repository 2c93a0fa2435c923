// One run from start to end: records the run, builds its context, keeps a
// progress task alive while the pass driver works, records the run's status
// and statistics, and after a pass that finalized the target runs
// verification and the spam model check and marks the final run done.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/pass.h"
#include "migrate/orchestrator/stats.h"
#include "migrate/orchestrator/steps.h"
#include "migrate/orchestrator/run_error.h"
#include "rt/task.h"
#include "state/enums.h"
#include "state/state_error.h"

namespace migrate::orchestrator {

struct RunInputs {
  RunSettings settings;
  Context::Handles handles;
  // The new target store opened as a source, for verification only.
  // REQUIRES: present for a run that may finalize (a final run or a
  // rollback); without it a finalized run ends with a fatal store error
  // rather than verify anything else.
  std::shared_ptr<model::Source> verification_reader;
};

struct RunOutcome {
  int64_t run_id = 0;
  state::RunStatus status = state::RunStatus::Running;
  stats::StatsSnapshot stats;
  // The pass error of a failed run (none for an interrupted pass).
  std::optional<RunError> error;
  std::vector<int64_t> interrupted_runs;
  std::optional<verify::VerifySummary> verification;
};

// The statistics text stored with the run: the snapshot's JSON object, with
// the key "error" when `error` is given.
std::string stats_text(const stats::StatsSnapshot& snapshot, const std::optional<std::string>& error);

// A task emitting the progress event every `interval` until it is aborted.
rt::Task<void> spawn_progress_ticker(std::shared_ptr<Context> ctx, std::chrono::milliseconds interval);

std::expected<RunOutcome, RunError> run_loop(RunInputs inputs, std::stop_token st = {});

}  // namespace migrate::orchestrator
