// Readers of big-endian numbers inside stored keys, and the registry record
// key decoder. A key too short for the read is a "store.data-corruption"
// error carrying the reader's location and the whole key.
#pragma once

#include <cstdint>

#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace v1::store {

Result<uint16_t> deserialize_be_u16(ByteView key, std::size_t offset);
Result<uint32_t> deserialize_be_u32(ByteView key, std::size_t offset);
Result<uint64_t> deserialize_be_u64(ByteView key, std::size_t offset);

// A 4-byte key holding `n` big-endian.
Bytes u32_key(uint32_t n);

namespace registry {

inline constexpr uint16_t kObjectTypeCount = 124;

struct ObjectKey {
  uint16_t object_type;
  uint64_t id;
  friend bool operator==(const ObjectKey&, const ObjectKey&) = default;
};

// type:2be id:8be with the type below 124; a larger type is a
// "registry.deserialization-error".
Result<ObjectKey> decode_object_key(ByteView key);

}  // namespace registry
}  // namespace v1::store
