// The store keys of registry objects and of their index entries, as value
// classes of the registry member (value_class.h):
//
//   Object    := kind:u16 id:u64                                  (by kind)
//   Presence  := 0xFF 0xFF kind:u16 id:u64                              'b'
//   Search    := kind:u16 property:u16 value-bytes id:u64               'b'
//   Unique    := (kind:u16 | 0xFF 0xFF shared) property:u16 unique-bytes 'g'
//   Link      := 0xFF 0xFE target-kind:u16 target-id:u64
//                referrer-kind:u16 referrer-id:u64                      'g'
//   IdCounter := 0x06 kind:u16                                          'n'
//
//   unique-bytes := value-bytes scope
//   scope        := ''                    (None)
//                 | u64 | u32 | u16       (numbers, big-endian)
//                 | 0x00 bytes            (Text, Bytes)
//   owner        := kind:u16 id:u64        (the value of a Unique key)
#pragma once

#include <cstdint>

#include "v1/registry/index/index_entry.h"
#include "v1/store/bytes.h"
#include "v1/store/value_class.h"

namespace v1::store::registry {

ValueClass object_class(uint16_t kind, uint64_t id);
ValueClass presence_class(uint16_t kind, uint64_t id);
ValueClass id_counter_class(uint16_t kind);

// The key bytes of one index value.
Bytes index_value_bytes(const v1::registry::IndexValue& value);

// The key of an entry of object (kind, id): Unique for PrimaryKey, Search
// for Indexed, Link (target first, the object as referrer) for ForeignKey.
ValueClass entry_class(uint16_t kind, uint64_t id, const v1::registry::IndexEntry& entry);

// The 10-byte reference of an object: kind:u16be id:u64be.
Bytes object_reference(uint16_t kind, uint64_t id);

}  // namespace v1::store::registry
