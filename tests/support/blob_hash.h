// A blob hash of 32 equal bytes, for tests that need distinct hashes.
#pragma once

#include <cstdint>

#include "model/blob.h"

namespace support {

inline model::BlobHash hash_of(std::uint8_t b) {
  model::BlobHash h{};
  h.fill(b);
  return h;
}

}  // namespace support
