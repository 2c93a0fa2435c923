// Severity of a log event, most severe first.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::log {

enum class Level : uint8_t { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };

// "error", "warn", "info", "debug", "trace": the names the command line takes.
std::string_view level_name(Level level);

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE": the form written in log lines.
std::string_view level_label(Level level);

// The level of a lower-case name as level_name gives it; nullopt otherwise.
std::optional<Level> parse_level(std::string_view name);

}  // namespace platform::log
