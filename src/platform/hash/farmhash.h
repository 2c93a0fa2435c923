// FarmHash fingerprints over libfarmhash: stable across platforms and
// library releases, unlike FarmHash's plain hash functions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::hash {

uint64_t farmhash_fingerprint64(std::span<const uint8_t> data);
uint64_t farmhash_fingerprint64(std::string_view data);
uint32_t farmhash_fingerprint32(std::span<const uint8_t> data);
uint32_t farmhash_fingerprint32(std::string_view data);

}  // namespace platform::hash
