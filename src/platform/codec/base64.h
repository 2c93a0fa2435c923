// Base64 with the standard alphabet of RFC 4648 section 4, padded with "="
// to a multiple of four characters.
#pragma once

#include <string>
#include <string_view>

namespace platform::codec {

std::string base64_encode(std::string_view bytes);

}  // namespace platform::codec
