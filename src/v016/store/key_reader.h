// Readers that take big-endian numbers back out of stored keys, and the
// decoding of a registry record key.
//
//   registry record key := kind:u16 id:u64 (bytes after the tenth ignored)
#pragma once

#include <cstddef>
#include <cstdint>

#include "v016/store/bytes.h"

namespace v016::store {

// The unsigned big-endian number of 2, 4 or 8 bytes at `offset` of `key`.
// A key too short for it (or an offset that would overflow) fails with
// "store.data-corruption": causedBy = the reader's place, value = the key.
Result<uint16_t> deserialize_be_u16(ByteView key, std::size_t offset);
Result<uint32_t> deserialize_be_u32(ByteView key, std::size_t offset);
Result<uint64_t> deserialize_be_u64(ByteView key, std::size_t offset);

namespace registry {

struct ObjectKey {
  uint16_t kind;
  uint64_t id;
  friend bool operator==(const ObjectKey&, const ObjectKey&) = default;
};

// The kind and id of a registry record key. A short key gives the number
// reader's error; a kind above 116 gives "registry.deserialization-error"
// with causedBy and value = the key.
Result<ObjectKey> decode_object_key(ByteView key);

}  // namespace registry
}  // namespace v016::store
