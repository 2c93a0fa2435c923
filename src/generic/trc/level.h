// Level: the level of an event of either version, in rising severity. Disable is only ever a
// configured value; no event has it as its default level.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace generic::trc {

enum class Level : uint8_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Disable = 5 };

// "trace", "debug", "info", "warn", "error", "disable".
std::string_view level_name(Level level);

// One of the six names, ASCII letters in any case. Fails with a copy of the
// text as given for anything else (the empty text included).
std::expected<Level, std::string> parse_level(std::string_view text);

}  // namespace generic::trc
