// Well-formedness of UTF-8 text (no overlong forms, no surrogates, nothing
// above U+10FFFF), as the stored-form readers require of every text.
#pragma once

#include <string_view>

namespace v016::registry {

bool is_valid_utf8(std::string_view text);

}  // namespace v016::registry
