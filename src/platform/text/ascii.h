// ASCII case folding: only 'A' to 'Z' change; every other byte, UTF-8
// included, stays as it is (whatever the C library's locale).
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowercase(std::string_view text);

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace platform::text
