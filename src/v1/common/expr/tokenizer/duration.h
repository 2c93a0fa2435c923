// Duration words of expressions: digits followed by at most one unit (none or
// "ms" milliseconds, "s", "m", "h", "d"; capitals allowed), read as a number
// of milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace v1::common::expr::tokenizer {

// The milliseconds of `word`, or nothing when it is no duration or the
// result does not fit a signed 64-bit integer.
std::optional<std::int64_t> parse_duration_millis(std::string_view word);

}  // namespace v1::common::expr::tokenizer
