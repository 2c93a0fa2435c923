#include "platform/hash/xxh3.h"

#include <xxhash.h>

namespace platform::hash {

uint64_t xxh3_64(std::span<const uint8_t> data) { return XXH3_64bits(data.data(), data.size()); }

uint64_t xxh3_64(std::string_view data) { return XXH3_64bits(data.data(), data.size()); }

uint64_t xxh3_64_with_seed(std::span<const uint8_t> data, uint64_t seed) {
  return XXH3_64bits_withSeed(data.data(), data.size(), seed);
}

std::array<uint8_t, 16> Xxh3_128::canonical() const {
  std::array<uint8_t, 16> out{};
  for (int i = 0; i < 8; ++i) {
    out[static_cast<size_t>(i)] = static_cast<uint8_t>(high >> (56 - 8 * i));
    out[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(low >> (56 - 8 * i));
  }
  return out;
}

Xxh3_128 xxh3_128(std::span<const uint8_t> data) {
  XXH128_hash_t h = XXH3_128bits(data.data(), data.size());
  return {h.low64, h.high64};
}

Xxh3_128 xxh3_128(std::string_view data) {
  XXH128_hash_t h = XXH3_128bits(data.data(), data.size());
  return {h.low64, h.high64};
}

}  // namespace platform::hash
