#include "v1/store/registry/keys.h"

#include "platform/codec/fixed.h"

namespace v1::store::registry {

using v1::registry::IndexEntry;
using v1::registry::IndexValue;

ValueClass object_class(uint16_t kind, uint64_t id) { return RegistryClass{RegistryObject{kind, id}}; }
ValueClass presence_class(uint16_t kind, uint64_t id) { return RegistryClass{RegistryPresence{kind, id}}; }
ValueClass id_counter_class(uint16_t kind) { return RegistryClass{RegistryIdCounter{kind}}; }

Bytes index_value_bytes(const IndexValue& value) { return value.to_bytes(); }

ValueClass entry_class(uint16_t kind, uint64_t id, const IndexEntry& entry) {
  switch (entry.kind) {
    case IndexEntry::Kind::PrimaryKey: {
      Bytes bytes = IndexValue::pair_to_bytes(entry.value, entry.second);
      RegistryUnique unique;
      if (!entry.global) unique.object_type = kind;
      unique.property = entry.property.id();
      unique.value = std::move(bytes);
      return RegistryClass{std::move(unique)};
    }
    case IndexEntry::Kind::Indexed:
      return RegistryClass{RegistryIndex{kind, entry.property.id(), index_value_bytes(entry.value), id}};
    case IndexEntry::Kind::ForeignKey:
      return RegistryClass{RegistryLink{entry.object_type.id(), entry.id, kind, id}};
  }
  return RegistryClass{RegistryIndex{kind, entry.property.id(), {}, id}};
}

Bytes object_reference(uint16_t kind, uint64_t id) {
  Bytes out;
  platform::codec::put_u16_be(out, kind);
  platform::codec::put_u64_be(out, id);
  return out;
}

}  // namespace v1::store::registry
