// The six commands as the dispatcher calls them. Each returns the exit
// status it chose (0 on success) or a command error.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "migrate/cli/cli.h"
#include "migrate/command_error.h"
#include "migrate/orchestrator/shutdown_flag.h"

namespace migrate::commands {

using CommandResult = std::expected<std::uint8_t, CommandError>;

CommandResult prepare_command(cli::PrepareArgs args, orchestrator::ShutdownFlag shutdown);
CommandResult run_command(cli::RunArgs args, orchestrator::ShutdownFlag shutdown);
CommandResult verify_command(cli::VerifyArgs args, orchestrator::ShutdownFlag shutdown);
CommandResult rollback_command(cli::RollbackArgs args, orchestrator::ShutdownFlag shutdown);

namespace status {
CommandResult status_command(cli::StatusArgs args);
}  // namespace status

namespace report {
CommandResult report_command(cli::ReportArgs args);
}  // namespace report

// The single entry from start-up into the commands: runs the chosen command
// to its end. `run` and `rollback` get their driver's result unchanged;
// `status` and `report` do not use the shutdown flag.
CommandResult dispatch_command(cli::CliCommand command, orchestrator::ShutdownFlag shutdown);

// The start-up self-check, run before logging exists. Succeeds at once for
// `status` and `report`.
std::expected<void, CommandError> self_check(const cli::CliCommand& command);

// What the self-check of `command` leaves unchecked, one line each, for the
// log once it exists.
std::vector<std::string_view> self_check_not_checked(const cli::CliCommand& command);

}  // namespace migrate::commands
