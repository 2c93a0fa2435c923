// A text between double quotes, for messages that show stored values or
// program texts (state values, task panic messages): a
// double quote or backslash gets a backslash before it, tab, carriage return,
// line feed and NUL are written \t, \r, \n and \0, other control characters
// \u{hex}.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

std::string quoted(std::string_view text);

}  // namespace platform::text
