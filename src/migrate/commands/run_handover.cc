#include "migrate/commands/run_handover.h"

#include <utility>

#include "source_v1/comparison_rules.h"
#include "state/sqlite/state_db.h"
#include "source_v1/source_v1.h"
#include "target_v1/target_v1.h"

namespace migrate::commands {

std::shared_ptr<model::Source> verification_reader(const std::shared_ptr<model::Target>& target) {
  const auto v1_target = std::dynamic_pointer_cast<target_v1::TargetV1>(target);
  if (!v1_target) return nullptr;
  return std::make_shared<source_v1::SourceV1>(v1_target->store());
}

orchestrator::RunInputs run_inputs(RunRequest request, RunLoopParts parts) {
  // Every state database call is const; the handle is shared without
  // ownership because the driver keeps the database open past the run.
  const std::shared_ptr<state::sqlite::StateDb> state(std::shared_ptr<void>(),
                                                      const_cast<state::sqlite::StateDb*>(request.db));
  orchestrator::Context::Handles handles{request.stores.source, request.stores.target, state,
                                         std::move(request.shutdown), std::move(parts.steps)};
  handles.engine = std::move(request.engine);
  // The verification that ends a final run reads the version 1 target.
  handles.comparison = source_v1::comparison_rules();
  handles.copies_blobs = request.blob_mode == BlobMode::Copy;
  auto reader = parts.verification_reader ? std::move(parts.verification_reader)
                                          : verification_reader(request.stores.target);
  return orchestrator::RunInputs{std::move(request.settings), std::move(handles), std::move(reader)};
}

RunOutcome driver_outcome(const orchestrator::RunOutcome& outcome) {
  RunOutcome out;
  out.run_id = outcome.run_id;
  out.status = outcome.status;
  if (outcome.error) out.error = outcome.error->to_string();
  out.failed_objects = outcome.stats[orchestrator::stats::Counter::Errors];
  out.failed_accounts = outcome.stats[orchestrator::stats::Counter::AccountsFailed];
  out.stats_json = orchestrator::stats_text(outcome.stats, out.error);
  out.interrupted_runs = outcome.interrupted_runs;
  if (outcome.verification) {
    const auto& summary = *outcome.verification;
    out.verification = RunOutcome::Verification{summary.status, summary.accounts_checked, summary.mismatches,
                                                summary.unexplained, summary.run_id};
  }
  return out;
}

std::expected<std::uint64_t, CommandError> settings_not_copied(const state::sqlite::StateDb& db) {
  auto names = db.registry_object_names().await_reply();
  if (!names) return std::unexpected(CommandError(std::move(names.error())));
  std::uint64_t total = 0;
  for (const std::string& name : *names) {
    auto rows = db.registry_objects_of_kind(name).await_reply();
    if (!rows) return std::unexpected(CommandError(std::move(rows.error())));
    for (const auto& row : *rows)
      if (row.status == state::RegistryStatus::Error) ++total;
  }
  return total;
}

std::expected<RunOutcome, CommandError> hand_over_run(RunRequest request, RunLoopParts parts) {
  const state::sqlite::StateDb* db = request.db;
  auto outcome = orchestrator::run_loop(run_inputs(std::move(request), std::move(parts)));
  if (!outcome) return std::unexpected(CommandError(std::move(outcome.error())));
  RunOutcome out = driver_outcome(*outcome);
  if (db != nullptr) {
    auto not_copied = settings_not_copied(*db);
    if (!not_copied) return std::unexpected(std::move(not_copied.error()));
    out.settings_not_copied = *not_copied;
  }
  return out;
}

}  // namespace migrate::commands
