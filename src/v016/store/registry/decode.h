// Decoding of one registry record of a kind read from its key:
//
//   key   := kind:u16be [id:u64be]     (only the kind is read)
//   value := the registry stored form of the kind (opened and decoded by
//            the registry's decoder of that kind)
//
// The result carries the XXH3-64 hash (seed 0) of the stored bytes exactly
// as read, so a compressed record hashes over its compressed form.
#pragma once

#include <cstdint>
#include <optional>

#include "v016/registry/object.h"
#include "v016/store/store.h"

namespace v016::store::registry {

// The object id of every singleton settings object.
inline constexpr uint64_t SINGLETON_ID = 0x12434CB24DCD;

struct DecodedObject {
  v016::registry::Object object;
  uint64_t hash;
};

// A key shorter than 2 bytes gives the key reader's "store.data-corruption";
// a kind of 117 or more, a value that does not open and a value the kind's
// decoder refuses give "registry.deserialization-error" with causedBy and
// value = the stored bytes.
Result<DecodedObject> decode_object(ByteView key, ByteView value);

// The point read of the record (kind, id) in the kind's registry subspace.
Result<std::optional<DecodedObject>> get_object(const Store& store, uint16_t kind, uint64_t id);

}  // namespace v016::store::registry
