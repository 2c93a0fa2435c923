// Level: the level of an event, in rising severity. Disable is only ever a
// configured value; no event has it as its default level.
#pragma once

#include <cstdint>
#include <string_view>

namespace v016::trc {

enum class Level : uint8_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Disable = 5 };

// "trace", "debug", "info", "warn", "error", "disable".
std::string_view level_name(Level level);

}  // namespace v016::trc
