// The store entries of a registry object's index keys, written into a batch.
//
//   value bytes := text | bytes | u64be | u16be | nothing   (IndexValue::to_bytes)
//   PrimaryKey -> key Registry Unique {per_kind = !global, kind, property,
//                 first bytes ++ second bytes}, value kind:u16be id:u64be,
//                 preceded by a None assertion on the same key
//   Index      -> key Registry Index {kind, property, value bytes, id},
//                 empty value
//   ForeignKey -> key Registry Reference {kind, id, referenced kind,
//                 referenced id}, empty value (the variant only tells
//                 referring fields apart and is not written)
#pragma once

#include <cstdint>

#include "v016/registry/index_key.h"
#include "v016/store/write_batch.h"

namespace v016::store::registry {

// The entry key of one index key of the object `id` of `kind`.
ValueClass index_entry_class(uint16_t kind, uint64_t id, const v016::registry::IndexKey& key);

// Appends, for each key of the object `id` of `kind`, its set (`set`) or
// its delete. Each entry counts one operation (the assertion one more) and
// its key estimate in bytes; a Unique set adds the 10 bytes of its value.
void write_index_entries(WriteBatch& batch, uint16_t kind, uint64_t id, const v016::registry::IndexKeys& keys,
                         bool set);

}  // namespace v016::store::registry
