// The six commands as the dispatcher calls them. Each returns the exit
// status it chose (0 on success) or a command error.
#pragma once

#include <cstdint>
#include <expected>

#include "migrate/cli.h"
#include "migrate/command_error.h"
#include "migrate/orchestrator/shutdown_flag.h"

namespace migrate::commands {

using CommandResult = std::expected<std::uint8_t, CommandError>;

CommandResult prepare_command(PrepareArgs args, orchestrator::ShutdownFlag shutdown);
CommandResult run_command(RunArgs args, orchestrator::ShutdownFlag shutdown);
CommandResult verify_command(VerifyArgs args, orchestrator::ShutdownFlag shutdown);
CommandResult rollback_command(RollbackArgs args, orchestrator::ShutdownFlag shutdown);

namespace status {
CommandResult status_command(StatusArgs args);
}  // namespace status

namespace report {
CommandResult report_command(ReportArgs args);
}  // namespace report

// The single entry from start-up into the commands: runs the chosen command
// to its end. `run` and `rollback` get their driver's result unchanged;
// `status` and `report` do not use the shutdown flag.
CommandResult dispatch_command(CliCommand command, orchestrator::ShutdownFlag shutdown);

// The start-up self-check, run before logging exists. Succeeds at once for
// `status` and `report`.
std::expected<void, CommandError> self_check(const CliCommand& command);

}  // namespace migrate::commands
