#include "v016/trc/level.h"

#include <array>

namespace v016::trc {

namespace {
constexpr std::array<std::string_view, 6> kNames = {"trace", "debug", "info", "warn", "error", "disable"};
}

std::string_view level_name(Level level) { return kNames[static_cast<uint8_t>(level)]; }

}  // namespace v016::trc
