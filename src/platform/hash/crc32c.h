// CRC-32C (Castagnoli): the reflected polynomial 0x82F63B78, initial value
// 0xFFFFFFFF, final XOR 0xFFFFFFFF. The S3 client sends it as an upload
// checksum.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::hash {

// The CRC-32C of `data`.
uint32_t crc32c(std::span<const uint8_t> data);
uint32_t crc32c(std::string_view data);

// Continues a CRC-32C: crc32c_extend(crc32c(a), b) == crc32c(a + b).
uint32_t crc32c_extend(uint32_t crc, std::span<const uint8_t> data);

}  // namespace platform::hash
