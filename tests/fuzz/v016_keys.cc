// Keys of version 0.16: the registry record key, the big-endian numbers read
// back out of keys at every offset a key of this size offers, and the
// global rows' cursor.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "model/global_cursor.h"
#include "v016/store/key_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const v016::store::ByteView key(data, size);
  (void)v016::store::registry::decode_object_key(key);
  // One offset past the end and one that would overflow, besides each byte.
  for (std::size_t offset = 0; offset <= size + 1; ++offset) {
    (void)v016::store::deserialize_be_u16(key, offset);
    (void)v016::store::deserialize_be_u32(key, offset);
    (void)v016::store::deserialize_be_u64(key, offset);
  }
  (void)v016::store::deserialize_be_u64(key, SIZE_MAX - 3);
  (void)model::GlobalCursor::decode(std::span<const uint8_t>(data, size));
  return 0;
}
