#include "migrate/cli/log_events.h"

#include "platform/log/log.h"

namespace migrate::cli {
namespace {

constexpr std::string_view kEntry = "tarnwick_migrate";
constexpr std::string_view kShutdown = "migrate::shutdown";

}  // namespace

void log_open_file_limit_failed(std::string_view error) {
  platform::log::warn(kEntry, "cannot raise the open file limit", {{"error", error}});
}

void log_signal_handlers_failed(std::string_view error) {
  platform::log::error(kEntry, "cannot install signal handlers", {{"error", error}});
}

void log_self_check_gap(std::string_view line) { platform::log::info(kEntry, line); }

void log_command_failed(std::string_view error) {
  platform::log::error(kEntry, "command failed", {{"error", error}});
}

void log_shutdown_requested() {
  platform::log::warn(kShutdown,
                      "shutdown requested: finishing in-flight batches and flushing state; signal again to exit "
                      "immediately");
}

void log_exiting_immediately() { platform::log::error(kShutdown, "signal received: exiting immediately"); }

}  // namespace migrate::cli
