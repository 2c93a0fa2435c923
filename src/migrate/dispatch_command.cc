#include "migrate/commands.h"

namespace migrate::commands {

CommandResult dispatch_command(CliCommand command, orchestrator::ShutdownFlag shutdown) {
  switch (command.index()) {
    case 0:
      return prepare_command(std::get<PrepareArgs>(std::move(command)), std::move(shutdown));
    case 1:
      return run_command(std::get<RunArgs>(std::move(command)), std::move(shutdown));
    case 2:
      return verify_command(std::get<VerifyArgs>(std::move(command)), std::move(shutdown));
    case 3:
      return status::status_command(std::get<StatusArgs>(std::move(command)));
    case 4:
      return report::report_command(std::get<ReportArgs>(std::move(command)));
    default:
      return rollback_command(std::get<RollbackArgs>(std::move(command)), std::move(shutdown));
  }
}

}  // namespace migrate::commands
