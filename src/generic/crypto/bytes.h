// Byte views and library handles shared by the key readers.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

namespace generic::crypto {

// A borrowed run of bytes; readers return views into their input.
using Bytes = std::span<const std::uint8_t>;

// A public key of the cryptographic library, shared by every copy of the
// key set that holds it.
using PKey = std::shared_ptr<EVP_PKEY>;

inline PKey adopt_pkey(EVP_PKEY* key) { return PKey(key, EVP_PKEY_free); }

inline Bytes as_bytes(std::string_view text) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline std::string_view as_text(Bytes bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline bool bytes_equal(Bytes a, Bytes b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace generic::crypto
