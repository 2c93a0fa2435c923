#include "v016/store/registry/decode.h"

#include "generic/trc/location.h"
#include "platform/hash/xxh3.h"
#include "v016/store/key_reader.h"

namespace v016::store::registry {

Result<DecodedObject> decode_object(ByteView key, ByteView value) {
  const uint64_t hash = platform::hash::xxh3_64(value);
  auto kind = deserialize_be_u16(key, 0);
  if (!kind) return std::unexpected(std::move(kind.error()));
  auto failed = [&] {
    return std::unexpected(Error(v016::trc::RegistryEvent::DeserializationError)
                               .caused_by(TW_TRC_LOCATION)
                               .ctx(v016::trc::Key::Value, v016::trc::Value::from_bytes(value)));
  };
  const auto type = v016::registry::ObjectType::from_id(*kind);
  if (!type) return failed();
  auto object = v016::registry::pickle::decode_object(*type, value);
  if (!object) return failed();
  return DecodedObject{std::move(*object), hash};
}

Result<std::optional<DecodedObject>> get_object(const Store& store, uint16_t kind, uint64_t id) {
  return store.get_value<DecodedObject>(ValueKey{0, 0, 0, RegistryClass::Object{kind, id}},
                                        [](ByteView key, ByteView value) { return decode_object(key, value); });
}

}  // namespace v016::store::registry
