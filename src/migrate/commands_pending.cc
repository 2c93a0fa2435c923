// Commands whose drivers are not built yet. Each fails with a clear command
// error (exit status 1) after the checks that already exist; a driver that is
// built replaces its function here.
#include <fmt/format.h>
#include "migrate/commands.h"
#include "migrate/cli/tuning_settings.h"

namespace migrate::commands {
namespace {

CommandError not_yet_available(const char* command) {
  return CommandError::failed(fmt::format("the {} command is not yet available in this build", command));
}

}  // namespace

CommandResult rollback_command(cli::RollbackArgs args, orchestrator::ShutdownFlag) {
  [[maybe_unused]] const orchestrator::TuningSettings settings = cli::tuning_settings(args.tuning, cli::available_cpus());
  return std::unexpected(not_yet_available("rollback"));
}

}  // namespace migrate::commands
