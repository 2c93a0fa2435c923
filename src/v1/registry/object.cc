#include "platform/json/json.h"
#include "v1/registry/object.h"

namespace v1::registry {

std::optional<Object> Object::make(ObjectType kind) {
  const desc::KindDesc* d = desc::find_kind(kind);
  if (d == nullptr) return std::nullopt;
  return Object(*d);
}

std::optional<std::uint64_t> Object::tenant_id() const {
  if (!descriptor().kind.has_flag(ObjectType::TENANT)) return std::nullopt;
  return engine::member_tenant_id(*descriptor().type, record());
}

void Object::index_keys(IndexKeySet& keys) const {
  engine::index_keys(*descriptor().type, record(), keys);
  if (descriptor().index_keys) descriptor().index_keys(record(), keys);
}

platform::json::Json Object::serialize() const { return engine::write_json(*descriptor().type, record()); }

std::vector<std::uint8_t> Object::encode() const {
  auto w = pickle::Writer::for_value();
  engine::encode(*descriptor().type, record(), w);
  return pickle::compress(w.take());
}

bool Object::validate(ValidationErrors& out) const {
  const std::size_t before = out.size();
  engine::validate(*descriptor().type, record(), out);
  return out.size() == before;
}

std::string kind_not_implemented(ObjectType kind) {
  return "kind not implemented: " + std::string(kind.as_str());
}

namespace pickle {

std::expected<Object, DecodeError> decode_object(ObjectType kind, Reader& reader) {
  auto object = Object::make(kind);
  if (!object) return std::unexpected(DecodeError::KindNotImplemented);
  // A kind that is never kept as a registry record (DataStore) has no stored
  // form: a record claiming to be one is not trusted.
  if (kind.has_flag(ObjectType::NOT_STORED)) return std::unexpected(DecodeError::Corrupt);
  if (reader.format() != 0) return std::unexpected(DecodeError::Corrupt);
  const engine::DecodeContext ctx{engine::now_seconds()};
  if (!engine::decode(*object->descriptor().type, object->record(), reader, ctx))
    return std::unexpected(DecodeError::Corrupt);
  return std::move(*object);
}

std::expected<Object, DecodeError> decode_object(ObjectType kind, std::span<const std::uint8_t> stored) {
  if (desc::find_kind(kind) == nullptr) return std::unexpected(DecodeError::KindNotImplemented);
  auto reader = open(stored);
  if (!reader) return std::unexpected(DecodeError::Corrupt);
  return decode_object(kind, *reader);
}

std::vector<std::uint8_t> encode_object(const Object& object) { return object.encode(); }

}  // namespace pickle

namespace json {

std::expected<Object, ReadError> deserialize_object(ObjectType kind, const platform::json::Json& value,
                                                    const platform::json::DuplicateKeys* duplicates) {
  auto object = Object::make(kind);
  if (!object) return std::unexpected(ReadError::custom(kind_not_implemented(kind)));
  const engine::ReadContext ctx{engine::now_seconds(), duplicates};
  if (auto err = engine::read_json(*object->descriptor().type, value, object->record(), ctx))
    return std::unexpected(std::move(*err));
  return std::move(*object);
}

}  // namespace json

namespace schema {

bool validate_object(const Object& object, ValidationErrors& out) { return object.validate(out); }

}  // namespace schema

}  // namespace v1::registry
