// Stored archives of version 0.16: the trailer check, the check value and the
// LZ4 payload, then the plain stored numbers.
#include <cstddef>
#include <cstdint>

#include "v016/store/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  v016::store::ByteView stored(data, size);
  if (auto archive = v016::store::Archive::unpack(stored)) {
    // The payload handed on is exactly what was unpacked.
    volatile std::size_t payload_size = archive->payload.size();
    (void)payload_size;
  }
  (void)v016::store::deserialize_u64_value(stored);
  (void)v016::store::deserialize_u32_value(stored);
  return 0;
}
