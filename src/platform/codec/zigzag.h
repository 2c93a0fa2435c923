// Zigzag mapping of signed to unsigned 64-bit numbers, so that numbers near
// zero of either sign stay small: 0 -> 0, -1 -> 1, 1 -> 2, -2 -> 3.
#pragma once

#include <cstdint>

namespace platform::codec {

constexpr uint64_t zigzag_encode(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

constexpr int64_t zigzag_decode(uint64_t v) {
  return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

}  // namespace platform::codec
