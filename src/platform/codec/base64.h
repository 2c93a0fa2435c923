// Base64 with the standard alphabet of RFC 4648 section 4, padded with "="
// to a multiple of four characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::codec {

std::string base64_encode(std::string_view bytes);

// The bytes of a text in the standard alphabet; the "=" padding may be left
// out. None for any other character, a padding inside the text or a length
// that no encoding has (one character over a multiple of four).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace platform::codec
