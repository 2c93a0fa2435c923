// The hand-over of a forward run to the orchestrator's run loop: the request
// the driver built becomes the run loop's inputs (the opened source and
// target, the state database, the mapping engine, the shutdown flag and a
// reader of the new target for verification), and the run loop's outcome
// becomes the one the driver judges and prints.
#pragma once

#include <expected>
#include <memory>

#include "migrate/command_error.h"
#include "migrate/commands/drivers.h"
#include "migrate/orchestrator/run_loop.h"
#include "migrate/orchestrator/steps.h"
#include "state/sqlite/state_db.h"
#include "model/source.h"
#include "model/target.h"

namespace migrate::commands {

// What the hand-over takes besides the request; tests replace them.
struct RunLoopParts {
  // The pass steps; none for the orchestrator's own.
  std::shared_ptr<orchestrator::PassSteps> steps;
  // The reader verification compares against; none for a version 1 source
  // over the opened target's store (see verification_reader).
  std::shared_ptr<model::Source> verification_reader;
};

// A version 1 source over the store of the opened target when it is the
// version 1 target adapter, else none: a finalized run then fails rather
// than verify anything but the target.
std::shared_ptr<model::Source> verification_reader(const std::shared_ptr<model::Target>& target);

// The run loop's inputs for a request. The state database stays owned by
// the driver, which holds it for the whole command.
// REQUIRES: request.db is set and outlives the run loop.
orchestrator::RunInputs run_inputs(RunRequest request, RunLoopParts parts = {});

// The driver's view of the run loop's outcome: the statistics JSON as the
// run stores it (with "error" for a failed run), the error rows as the
// objects that could not be copied.
RunOutcome driver_outcome(const orchestrator::RunOutcome& outcome);

// The settings objects the state records as not copied: the rows whose
// last write failed, of every kind.
std::expected<std::uint64_t, CommandError> settings_not_copied(const state::sqlite::StateDb& db);

// Runs the run loop over the request (the summary's count of settings
// objects not copied read from its state database afterwards); its error (a state database failure,
// a failed verification step, the spam model check or the final mark)
// becomes the command's Run error.
std::expected<RunOutcome, CommandError> hand_over_run(RunRequest request, RunLoopParts parts = {});

}  // namespace migrate::commands
