// Lowercase hexadecimal text of bytes: two digits per byte, in byte order.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::codec {

std::string hex_lower(std::span<const std::uint8_t> bytes);

}  // namespace platform::codec
