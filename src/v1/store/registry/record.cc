#include "v1/store/registry/record.h"

#include "platform/hash/xxh3.h"
#include "v1/registry/object_type.h"
#include "v1/store/key_reader.h"

namespace v1::store::registry {
namespace {

using v1::registry::ObjectType;

Error refused(std::string_view location, ByteView value) {
  return with_value(Error(trc::RegistryEvent::DeserializationError).caused_by(location), value);
}

// The value decoded as an object of `kind`; a failure names `location`.
Result<v1::registry::Object> decode_as(uint16_t kind, ByteView value, std::string_view location) {
  auto object = v1::registry::pickle::decode_object(ObjectType(kind), value);
  if (!object) return std::unexpected(refused(location, value));
  return std::move(*object);
}

// Steps shared by both record decoders once the kind is known.
Result<HashedObject> decode_kind(uint16_t kind, ByteView value, uint64_t hash, std::string_view location) {
  if (kind >= kObjectTypeCount || ObjectType(kind).has_flag(ObjectType::NOT_STORED)) {
    return std::unexpected(refused(location, value));
  }
  auto object = decode_as(kind, value, location);
  if (!object) return std::unexpected(std::move(object.error()));
  return HashedObject{std::move(*object), hash};
}

}  // namespace

uint64_t record_hash(ByteView value) { return platform::hash::xxh3_64(value); }

Result<HashedObject> decode_object(ByteView key, ByteView value) {
  const uint64_t hash = record_hash(value);
  auto kind = deserialize_be_u16(key, 0);
  if (!kind) return std::unexpected(std::move(kind.error()));
  return decode_kind(*kind, value, hash, TW_TRC_LOCATION);
}

Result<HashedObject> decode_object_of(uint16_t kind, ByteView value) {
  return decode_kind(kind, value, record_hash(value), TW_TRC_LOCATION);
}

Result<v1::registry::Object> decode_dmarc_internal_report(ByteView value) {
  return decode_as(33, value, TW_TRC_LOCATION);
}

Result<v1::registry::Object> decode_tls_internal_report(ByteView value) {
  return decode_as(113, value, TW_TRC_LOCATION);
}

Result<v1::registry::Object> decode_task(ByteView value) {
  static const uint16_t kTask = ObjectType::parse("Task").value().id();
  return decode_as(kTask, value, TW_TRC_LOCATION);
}

}  // namespace v1::store::registry
