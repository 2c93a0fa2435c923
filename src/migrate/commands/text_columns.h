// Fixed-width text columns counted in characters (Unicode scalar values),
// not in display cells: a column of width 6 holding "日本" gets four spaces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace migrate::commands {

// Appends `text`, then spaces up to `width` characters; a longer text is
// written whole.
void append_left(std::string& out, std::string_view text, std::size_t width);

}  // namespace migrate::commands
