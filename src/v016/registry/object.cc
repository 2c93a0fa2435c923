#include "platform/json/json.h"
#include "v016/registry/object.h"

#include "v016/registry/engine.h"
#include "v016/registry/engine_keys.h"
#include "v016/registry/pickle.h"
#include "v016/registry/secrets.h"

namespace v016::registry {

std::optional<Object> Object::make(ObjectType kind) {
  const desc::KindDesc* d = desc::find_kind(kind);
  if (d == nullptr) return std::nullopt;
  return Object(*d);
}

std::vector<std::uint8_t> Object::encode() const {
  pickle::Writer w(descriptor().kind.revision());
  engine::encode(*descriptor().type, record(), w);
  return pickle::compress(w.take());
}

bool Object::validate(ValidationErrors& out) const {
  const std::size_t before = out.size();
  engine::validate(*descriptor().type, record(), out);
  return out.size() == before;
}

void Object::index_keys(IndexKeys& keys) const {
  engine::index_keys(*descriptor().type, record(), keys);
  if (descriptor().index_keys) descriptor().index_keys(record(), keys);
}

std::optional<std::uint64_t> Object::tenant_id() const {
  if (!(flags() & ObjectType::TENANT_SCOPED)) return std::nullopt;
  return engine::member_tenant_id(*descriptor().type, record());
}

std::optional<std::uint64_t> Object::account_id() const {
  static const ObjectType kTask = *ObjectType::parse("Task");
  if (!(flags() & ObjectType::ACCOUNT_SCOPED) && kind() != kTask) return std::nullopt;
  return engine::account_id(*descriptor().type, record());
}

JsonValue Object::to_value() && {
  ShowSecrets show;
  return engine::to_value(*descriptor().type, record());
}

std::string kind_not_implemented(ObjectType kind) {
  return "kind not implemented: " + std::string(kind.as_str());
}

namespace pickle {

std::expected<Object, DecodeError> decode_object(ObjectType kind, std::span<const std::uint8_t> stored) {
  auto object = Object::make(kind);
  if (!object) return std::unexpected(DecodeError::KindNotImplemented);
  auto reader = open(stored);
  if (!reader) return std::unexpected(DecodeError::Corrupt);
  if (!engine::decode(*object->descriptor().type, object->record(), *reader))
    return std::unexpected(DecodeError::Corrupt);
  return std::move(*object);
}

std::vector<std::uint8_t> encode_object(const Object& object) { return object.encode(); }

}  // namespace pickle

namespace json {

std::expected<Object, ReadError> deserialize_object(ObjectType kind, const platform::json::Json& value,
                                                    const platform::json::DuplicateKeys* duplicates) {
  auto object = Object::make(kind);
  if (!object) return std::unexpected(ReadError::custom(kind_not_implemented(kind)));
  engine::ReadContext ctx{engine::now_seconds(), duplicates};
  if (auto err = engine::read_json(*object->descriptor().type, value, object->record(), ctx))
    return std::unexpected(std::move(*err));
  return std::move(*object);
}

}  // namespace json

}  // namespace v016::registry
