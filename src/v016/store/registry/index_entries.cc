#include "v016/store/registry/index_entries.h"

#include "platform/codec/fixed.h"

namespace v016::store::registry {
namespace {

using v016::registry::IndexKey;

Bytes bytes_of(const v016::registry::IndexValue& value) {
  const std::string text = value.to_bytes();
  return Bytes(text.begin(), text.end());
}

}  // namespace

ValueClass index_entry_class(uint16_t kind, uint64_t id, const IndexKey& key) {
  switch (key.kind) {
    case IndexKey::Kind::PrimaryKey: {
      Bytes value = bytes_of(key.first);
      const Bytes second = bytes_of(key.second);
      value.insert(value.end(), second.begin(), second.end());
      return RegistryClass::Unique{!key.global, kind, key.property.id(), std::move(value)};
    }
    case IndexKey::Kind::Index:
      return RegistryClass::Index{kind, key.property.id(), bytes_of(key.first), id};
    case IndexKey::Kind::ForeignKey:
      break;
  }
  return RegistryClass::Reference{kind, id, key.object.id(), key.id};
}

void write_index_entries(WriteBatch& batch, uint16_t kind, uint64_t id, const v016::registry::IndexKeys& keys,
                         bool set) {
  for (const IndexKey& key : keys) {
    ValueClass cls = index_entry_class(kind, id, key);
    const uint64_t estimate = cls.serialized_size();
    if (!set) {
      batch.push(Operation::Value{std::move(cls), ValueChange::Delete{}}, estimate, 1);
    } else if (key.kind == IndexKey::Kind::PrimaryKey) {
      Bytes value;
      value.reserve(10);
      platform::codec::put_u16_be(value, kind);
      platform::codec::put_u64_be(value, id);
      batch.push(Operation::AssertValue{cls.clone(), AssertValue::none()}, 0, 1);
      batch.push(Operation::Value{std::move(cls), ValueChange::Set{std::move(value)}}, estimate + 10, 1);
    } else {
      batch.push(Operation::Value{std::move(cls), ValueChange::Set{Bytes{}}}, estimate, 1);
    }
  }
}

}  // namespace v016::store::registry
