// Trimming of the characters with the Unicode White_Space property, as the
// readers of set members, addresses and header pairs do.
#pragma once

#include <string_view>

namespace generic::registry::types {

// `text` without leading and trailing White_Space characters. Bytes that are
// not well-formed UTF-8 are not white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace generic::registry::types
