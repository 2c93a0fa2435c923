// The events of start-up and shutdown, each written once with its level,
// target and message.
#pragma once

#include <string_view>

namespace migrate::cli {

// warn, tarnwick_migrate: "cannot raise the open file limit" (field error).
void log_open_file_limit_failed(std::string_view error);
// error, tarnwick_migrate: "cannot install signal handlers" (field error).
void log_signal_handlers_failed(std::string_view error);
// info, tarnwick_migrate: a part of the start-up self-check that did not run
// (the line says which and why).
void log_self_check_gap(std::string_view line);
// error, tarnwick_migrate: "command failed" (field error).
void log_command_failed(std::string_view error);
// warn, migrate::shutdown: the first termination signal.
void log_shutdown_requested();
// error, migrate::shutdown: "signal received: exiting immediately".
void log_exiting_immediately();

}  // namespace migrate::cli
