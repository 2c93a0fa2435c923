#include "v016/store/registry/registry.h"

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v016/registry/schema/store.h"
#include "v016/store/key_reader.h"

namespace v016::store::registry {
namespace {

using v016::registry::ObjectType;
using v016::trc::Key;
using v016::trc::Value;


}  // namespace

Result<std::optional<registry::DecodedObject>> Registry::get(ObjectType kind, uint64_t id) const {
  if (kind.id() == kDataStoreKind) {
    auto local = get_local();
    if (!local) {
      return std::unexpected(Error(v016::trc::RegistryEvent::LocalReadError)
                                 .reason(std::move(local.error()))
                                 .caused_by(TW_TRC_LOCATION));
    }
    if (!*local) return std::nullopt;
    return registry::DecodedObject{v016::registry::Object::from(std::move(**local)), 0};
  }
  return registry::get_object(store_, kind.id(), id);
}

Result<std::optional<v016::registry::Object>> Registry::get_typed(ObjectType kind, uint64_t id) const {
  auto read = get(kind, id);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::nullopt;
  return std::move((*read)->object);
}

IterateCallback Registry::list_closure(ObjectType kind, std::vector<ListedObject>& out) {
  return [kind, &out](ByteView key, ByteView value) -> Result<bool> {
    auto id = deserialize_be_u64(key, 2);
    if (!id) return std::unexpected(std::move(id.error()));
    auto object = v016::registry::pickle::decode_object(kind, value);
    if (!object) {
      return std::unexpected(Error(v016::trc::RegistryEvent::DeserializationError)
                                 .caused_by(TW_TRC_LOCATION)
                                 .ctx(Key::Id, Value::uint(*id))
                                 .ctx(Key::Details, Value::fixed(kind.as_str()))
                                 .ctx(Key::Value, Value::from_bytes(value)));
    }
    out.push_back(ListedObject{std::move(*object), *id, kind, platform::hash::xxh3_64(value)});
    return true;
  };
}

Result<std::vector<ListedObject>> Registry::list(ObjectType kind) const {
  const uint8_t subspace = registry_subspace(kind.id());
  Bytes begin;
  platform::codec::put_u16_be(begin, kind.id());
  Bytes end = begin;
  end.insert(end.end(), 8, 0xFF);
  std::vector<ListedObject> out;
  auto r = store_.iterate(IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(begin)}},
                                               ValueKey{0, 0, 0, ValueClass::Any{subspace, std::move(end)}}),
                          list_closure(kind, out));
  if (!r) return std::unexpected(std::move(r.error()).caused_by(TW_TRC_LOCATION));
  return out;
}

}  // namespace v016::store::registry

namespace v016::store::registry {

IterateCallback Registry::linked_objects_closure(std::vector<LinkedObject>& linked) {
  return [&linked](ByteView key, ByteView) -> Result<bool> {
    if (key.size() != 20) return true;
    const uint16_t kind = *deserialize_be_u16(key, 10);
    if (kind > 116) {
      return std::unexpected(Error(v016::trc::RegistryEvent::DeserializationError)
                                 .caused_by(TW_TRC_LOCATION)
                                 .ctx(v016::trc::Key::Key, v016::trc::Value::from_bytes(key)));
    }
    linked.push_back(LinkedObject{*deserialize_be_u64(key, 12), kind});
    return true;
  };
}

IterateParams Registry::linked_objects_range(uint16_t target_kind, uint64_t target_id) {
  auto bound = [&](uint8_t fill) {
    Bytes key;
    key.reserve(20);
    platform::codec::put_u16_be(key, target_kind);
    platform::codec::put_u64_be(key, target_id);
    key.insert(key.end(), 10, fill);
    return ValueKey{0, 0, 0, ValueClass::Any{'g', std::move(key)}};
  };
  return IterateParams::range(bound(0x00), bound(0xFF)).keys_only();
}

}  // namespace v016::store::registry
