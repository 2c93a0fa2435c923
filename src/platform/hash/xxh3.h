// XXH3 hashes over libxxhash: the 64-bit form and the 128-bit form, the
// latter as its 16 canonical (big-endian) bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform::hash {

uint64_t xxh3_64(std::span<const uint8_t> data);
uint64_t xxh3_64(std::string_view data);
uint64_t xxh3_64_with_seed(std::span<const uint8_t> data, uint64_t seed);

struct Xxh3_128 {
  uint64_t low;
  uint64_t high;
  // The canonical byte form: high half first, each half big-endian.
  std::array<uint8_t, 16> canonical() const;
  friend bool operator==(const Xxh3_128&, const Xxh3_128&) = default;
};

Xxh3_128 xxh3_128(std::span<const uint8_t> data);
Xxh3_128 xxh3_128(std::string_view data);

}  // namespace platform::hash
