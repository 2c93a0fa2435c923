// The entry of the executable: start-up in its fixed order, the command, and
// the exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <string>

#include "migrate/cli/cli.h"
#include "migrate/commands.h"

namespace migrate::cli {

// Process preparation, parsing, self-check, logging, open-file limit, then
// main_async with the command. Returns the process exit status.
int run_main(int argc, char** argv);

using Dispatcher = std::function<commands::CommandResult(CliCommand, orchestrator::ShutdownFlag)>;

// Creates the shutdown flag, installs the SIGTERM and SIGINT handling, saves
// the terminal attributes of standard input, starts the shutdown watcher and
// runs the command through `dispatch`. An error is logged as "command failed"
// and mapped to its exit status.
// REQUIRES: logging is set up.
std::uint8_t main_async(CliCommand command, const Dispatcher& dispatch = commands::dispatch_command);

}  // namespace migrate::cli
