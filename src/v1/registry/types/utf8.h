// Well-formedness of UTF-8 text (no overlong forms, no surrogates, nothing
// above U+10FFFF), as the stored-form readers and the secret file reader
// require of every text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace v1::registry::types {

bool is_valid_utf8(std::span<const std::uint8_t> bytes);

inline bool is_valid_utf8(std::string_view text) {
  return is_valid_utf8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace v1::registry::types
