// Turning a registry object's index entries into write-batch operations.
#pragma once

#include <cstdint>

#include "v1/registry/index/index_entry.h"
#include "v1/store/write_batch.h"

namespace v1::store::registry {

// For every entry of `entries`, in the set's order, on object (kind, id):
//   insert: a PrimaryKey entry asserts its Unique key is absent, then sets
//           it to the object's 10-byte reference; Indexed and ForeignKey
//           entries set their Search or Link key to the empty value;
//   remove: clears the entry's key, with no assertion.
// An assertion makes a unique value already held by another object fail
// at commit with "store.assert-value-failed".
void write_index_entries(WriteBatch& batch, uint16_t kind, uint64_t id, const v1::registry::IndexKeySet& entries,
                         bool insert);

}  // namespace v1::store::registry
