#include "platform/hash/farmhash.h"

#include <farmhash.h>

namespace platform::hash {

uint64_t farmhash_fingerprint64(std::string_view data) { return util::Fingerprint64(data.data(), data.size()); }

uint64_t farmhash_fingerprint64(std::span<const uint8_t> data) {
  return util::Fingerprint64(reinterpret_cast<const char*>(data.data()), data.size());
}

uint32_t farmhash_fingerprint32(std::string_view data) { return util::Fingerprint32(data.data(), data.size()); }

uint32_t farmhash_fingerprint32(std::span<const uint8_t> data) {
  return util::Fingerprint32(reinterpret_cast<const char*>(data.data()), data.size());
}

}  // namespace platform::hash
