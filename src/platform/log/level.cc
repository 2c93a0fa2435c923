#include "platform/log/level.h"

#include <array>

namespace platform::log {

namespace {
constexpr std::array<std::string_view, 5> kNames = {"error", "warn", "info", "debug", "trace"};
constexpr std::array<std::string_view, 5> kLabels = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
}  // namespace

std::string_view level_name(Level level) { return kNames.at(static_cast<std::size_t>(level)); }

std::string_view level_label(Level level) { return kLabels.at(static_cast<std::size_t>(level)); }

std::optional<Level> parse_level(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Level>(i);
  }
  return std::nullopt;
}

}  // namespace platform::log
