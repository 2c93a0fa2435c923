#include "generic/trc/level.h"

#include <array>

namespace generic::trc {

namespace {
constexpr std::array<std::string_view, 6> kNames = {"trace", "debug", "info", "warn", "error", "disable"};
}

std::string_view level_name(Level level) { return kNames[static_cast<uint8_t>(level)]; }

std::expected<Level, std::string> parse_level(std::string_view text) {
  if (text.size() <= 7) {
    std::string lower(text);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (size_t i = 0; i < kNames.size(); ++i) {
      if (lower == kNames[i]) return static_cast<Level>(i);
    }
  }
  return std::unexpected(std::string(text));
}

}  // namespace generic::trc
