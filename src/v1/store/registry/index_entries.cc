#include "v1/store/registry/index_entries.h"

#include "v1/store/registry/keys.h"

namespace v1::store::registry {

using v1::registry::IndexEntry;

void write_index_entries(WriteBatch& batch, uint16_t kind, uint64_t id, const v1::registry::IndexKeySet& entries,
                         bool insert) {
  for (const IndexEntry& entry : entries) {
    ValueClass cls = entry_class(kind, id, entry);
    if (!insert) {
      batch.clear(std::move(cls));
    } else if (entry.kind == IndexEntry::Kind::PrimaryKey) {
      batch.assert_value(cls, AssertValue::absent());
      batch.set(std::move(cls), object_reference(kind, id));
    } else {
      batch.set(std::move(cls), {});
    }
  }
}

}  // namespace v1::store::registry
