// The content digest of the state database: XXH3-128 (seed 0, default
// secret) in its canonical form, high 64 bits big-endian then low 64 bits
// big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace state {

using ContentHash = std::array<uint8_t, 16>;

ContentHash content_hash(std::span<const uint8_t> bytes);
ContentHash content_hash(std::string_view bytes);

}  // namespace state
