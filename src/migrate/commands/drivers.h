// The run and verify drivers with the components they call through one
// interface, so that tests drive them in-process with doubles. The default
// implementation calls the real components; those still to come fail with a
// "not yet available" error that names them.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapping/engine.h"
#include "migrate/cli/cli.h"
#include "migrate/commands.h"
#include "migrate/commands/adapters/adapters.h"
#include "migrate/orchestrator/run_settings.h"
#include "migrate/orchestrator/shutdown_flag.h"
#include "migrate/prepare/answers.h"
#include "migrate/stores/stores.h"
#include "state/enums.h"

namespace migrate::commands {

// What the run loop hands back to the driver.
struct RunOutcome {
  std::int64_t run_id = 0;
  state::RunStatus status = state::RunStatus::Failed;
  std::optional<std::string> error;  // the text of the run error of a failed run
  // The error rows of the run: objects that could not be copied and whole
  // accounts that failed (one row each, counted in both).
  std::uint64_t failed_objects = 0;
  std::uint64_t failed_accounts = 0;
  // Settings objects the state records as not copied (their last write
  // failed), whichever run refused them.
  std::uint64_t settings_not_copied = 0;
  std::string stats_json = "{}";
  // The earlier runs this run marked interrupted and resumed.
  std::vector<std::int64_t> interrupted_runs;
  struct Verification {
    state::RunStatus status = state::RunStatus::Failed;
    std::uint64_t accounts = 0, mismatches = 0, unexplained = 0;
    std::optional<std::int64_t> run_id;  // the run its rows were recorded under
  };
  std::optional<Verification> verification;
};

enum class BlobMode : std::uint8_t { Copy, Shared };

// Everything a forward run hands to the run loop.
struct RunRequest {
  orchestrator::RunSettings settings;
  BlobMode blob_mode = BlobMode::Copy;
  const state::sqlite::StateDb* db = nullptr;
  std::shared_ptr<mapping::Engine> engine;
  const prepare::Answers* answers = nullptr;
  adapters::OpenedStores stores;
  orchestrator::ShutdownFlag shutdown;
};

class DriverComponents : public adapters::TargetOpener {
 public:
  virtual std::expected<prepare::Answers, CommandError> require_answers(const std::filesystem::path& state) const;
  virtual std::expected<void, CommandError> check_answers_edition(const prepare::Answers& answers) const;
  virtual std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(
      const prepare::Answers& answers) const;
  // The stopped-nodes confirmation of a final run.
  virtual std::expected<void, CommandError> confirm_stopped_nodes(bool yes) const;
  virtual std::expected<RunOutcome, CommandError> run_loop(RunRequest request) const;
  // The verification of the verify command: the same outcome's verification part.
  virtual std::expected<RunOutcome::Verification, CommandError> run_verification(const RunRequest& request,
                                                                                 bool full, std::uint8_t percent) const;
  // Standard output of the summary lines.
  virtual void print(const std::string& text) const;
};

CommandResult run_command(cli::RunArgs args, orchestrator::ShutdownFlag shutdown, const DriverComponents& parts);
CommandResult verify_command(cli::VerifyArgs args, orchestrator::ShutdownFlag shutdown, const DriverComponents& parts);

// The exit status and summary text of a finished run.
std::uint8_t run_exit_status(const RunOutcome& outcome);
std::string run_summary(const RunOutcome& outcome, const std::filesystem::path& state_dir);

// The blob mode of a run: blobs kept in the source's data store are always
// copied (with a warning when the answers asked for anything but "copy");
// otherwise "copy" copies and every other answer, or none, shares.
BlobMode choose_blob_mode(const prepare::Answers& answers, bool source_blobs_in_data_store);

// Logs the warning about files created as root when --owner is absent and
// the effective user is root.
void warn_root_without_owner(bool owner_given);

// Asks the operator to confirm that every node of the store being read is
// stopped; success at once with `yes`. Usage errors without a terminal
// ("run --final needs an interactive confirmation; pass --yes when no
// terminal is attached") and for any answer but "yes".
std::expected<void, CommandError> confirm_stopped_nodes(bool yes, bool rollback);
// Whether an answer line confirms: "yes" once white space is trimmed.
bool confirms(std::string_view line);

}  // namespace migrate::commands
