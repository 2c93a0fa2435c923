#include "migrate/commands.h"

namespace migrate::commands {

CommandResult dispatch_command(cli::CliCommand command, orchestrator::ShutdownFlag shutdown) {
  switch (command.index()) {
    case 0:
      return prepare_command(std::get<cli::PrepareArgs>(std::move(command)), std::move(shutdown));
    case 1:
      return run_command(std::get<cli::RunArgs>(std::move(command)), std::move(shutdown));
    case 2:
      return verify_command(std::get<cli::VerifyArgs>(std::move(command)), std::move(shutdown));
    case 3:
      return status::status_command(std::get<cli::StatusArgs>(std::move(command)));
    case 4:
      return report::report_command(std::get<cli::ReportArgs>(std::move(command)));
    default:
      return rollback_command(std::get<cli::RollbackArgs>(std::move(command)), std::move(shutdown));
  }
}

}  // namespace migrate::commands
