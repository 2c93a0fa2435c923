// Trimming of the characters with the Unicode White_Space property (U+0009
// to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000) from both ends of a UTF-8 text.
#pragma once

#include <string_view>

namespace platform::text {

// `text` without leading and trailing White_Space characters. Bytes that are
// not well-formed UTF-8 are not white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace platform::text
