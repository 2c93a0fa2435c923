// The quoted forms in which compile errors show texts and bytes: a double
// quote or backslash gets a backslash, tab, CR, LF and NUL become \t \r \n \0,
// other control, unprintable and combining characters become \u{hex}; every
// other character, non-ASCII included, stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace v1::sieve {

// Between double quotes; a single quote is left alone. Ill-formed UTF-8 is
// shown with U+FFFD in its place.
std::string quoted_text(std::string_view text);
// One byte, taken as the code point U+0000..U+00FF, between single quotes; a
// single quote is escaped, a double quote is not.
std::string quoted_char(std::uint8_t byte);

}  // namespace v1::sieve
