// A typed registry object: its kind and its record, held type-erased. The
// record is the generated struct of the kind (schema.h); every operation is
// dispatched by kind to the engine, which walks the kind's descriptors.
//
// Kinds without a schema yet cannot be made: the readers and decoders answer
// them with a "kind not implemented" error.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "generic/registry/kind_record.h"
#include "platform/json/json_fwd.h"
#include "v016/registry/common_names.h"
#include "v016/registry/descriptor.h"
#include "v016/registry/index_key.h"
#include "v016/registry/json_value.h"
#include "v016/registry/object_type.h"
#include "v016/registry/validation_error.h"

namespace v016::registry {

class Object : public generic::registry::KindRecord<desc::KindDesc> {
 public:
  // The default object of a kind (the values a new object takes); nothing
  // for a kind without a schema.
  static std::optional<Object> make(ObjectType kind);

  // Wraps a generated record; T is a kind's struct (it has kKind).
  template <class T>
  static Object from(T record) {
    Object o(*desc::find_kind(ObjectType(T::kKind)));
    *static_cast<T*>(o.record()) = std::move(record);
    return o;
  }

  ObjectType kind() const { return descriptor().kind; }

  // The flag byte of the object's kind.
  std::uint8_t flags() const { return descriptor().kind.flags(); }

  // Adds the object's index keys to `keys`.
  void index_keys(IndexKeys& keys) const;

  // The owning tenant (memberTenantId) of a tenant-scoped kind.
  std::optional<std::uint64_t> tenant_id() const;

  // The account the object records as its owner: the accountId of a
  // per-account kind and of the Task variants that name an account; nothing
  // for every other kind and variant, and for an absent optional accountId.
  // An Account names no owner (a write takes the account's own id).
  std::optional<std::uint64_t> account_id() const;

  // The stored value: revision byte, fields, compressed when large.
  std::vector<std::uint8_t> encode() const;

  // Appends one entry per finding; true when none was appended.
  bool validate(ValidationErrors& out) const;

  // The generic value; consumes the object. Secrets are carried in clear.
  JsonValue to_value() &&;

 private:
  explicit Object(const desc::KindDesc& d) : KindRecord(d) {}
};

// The message of a kind that has no schema yet: "kind not implemented: <name>".
std::string kind_not_implemented(ObjectType kind);

enum class DecodeError : std::uint8_t {
  Corrupt,            // the stored bytes are not a record of the kind
  KindNotImplemented  // the kind has no schema yet
};

namespace pickle {

// Opens a stored value and decodes the record of `kind` from it.
std::expected<Object, DecodeError> decode_object(ObjectType kind, std::span<const std::uint8_t> stored);

// The stored value of an object (same as Object::encode).
std::vector<std::uint8_t> encode_object(const Object& object);

}  // namespace pickle

namespace json {

// Reads the typed object of `kind` from its JSON form. `duplicates`, when
// the value was parsed from a text, makes a repeated field an error.
std::expected<Object, ReadError> deserialize_object(ObjectType kind, const platform::json::Json& value,
                                                    const platform::json::DuplicateKeys* duplicates = nullptr);

}  // namespace json

}  // namespace v016::registry
