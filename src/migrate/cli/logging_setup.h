// Setting up the process-wide logger once at start-up: a console sink (text
// or JSON lines) and, for the commands that have one, a JSON-lines log file
// "logs/<command>-<unix seconds>-<pid>.log" in the state directory.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "migrate/cli/cli.h"

namespace migrate::cli {

// Creates `dir` and every missing parent with mode 0700 (less the umask).
// An existing directory is left as it is. Returns the OS error text.
std::expected<void, std::string> create_private_dirs(const std::filesystem::path& dir);

// The outermost folder on the way to `dir` (an ancestor or `dir` itself,
// absolute) that does not exist yet; none when `dir` exists or cannot be
// examined. What a command creates there is all its own.
std::optional<std::filesystem::path> first_missing_folder(const std::filesystem::path& dir);

// Console: standard output for prepare, run, verify and rollback, standard
// error for status and report; text when --log-format is text, or auto on a
// terminal, JSON lines otherwise; colour only for text on a terminal.
// Log file (not for status and report): created with mode 0600 and appended
// to, one unbuffered JSON line per event. Both apply `level`.
// Fails with the error's text, having installed nothing; a second call fails.
std::expected<void, std::string> init_logging(LogFormat format, LogLevel level, const CliCommand& command);

}  // namespace migrate::cli
