// A typed version 1 registry object: its kind and its record, held
// type-erased. The record is the generated struct of the kind (schema.h);
// every operation is dispatched by kind to the engine, which walks the
// kind's descriptors.
//
// Kinds without a schema yet cannot be made: the readers and decoders answer
// them with a "kind not implemented" error.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "generic/registry/kind_record.h"
#include "platform/json/json_fwd.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/engine.h"
#include "v1/registry/object_type.h"
#include "v1/registry/validation_error.h"

namespace v1::registry {

class Object : public generic::registry::KindRecord<desc::KindDesc> {
 public:
  // The default object of a kind; nothing for a kind without a schema.
  static std::optional<Object> make(ObjectType kind);

  // Wraps a generated record; T is a kind's struct (it has kKind).
  template <class T>
  static Object from(T record) {
    Object o(*desc::find_kind(ObjectType(T::kKind)));
    *static_cast<T*>(o.record()) = std::move(record);
    return o;
  }

  ObjectType object_type() const { return descriptor().kind; }
  // The flag word of the object's kind.
  std::uint16_t flags() const { return descriptor().kind.flags(); }

  // The owning tenant (memberTenantId) of a kind with the tenant flag.
  std::optional<std::uint64_t> tenant_id() const;

  // Adds the object's index entries: those of its field rules, then those
  // of its kind's hook.
  // REQUIRES: the object outlives `keys` and is not changed meanwhile
  // (texts are borrowed).
  void index_keys(IndexKeySet& keys) const;

  // The JSON form: an object with every field of the kind (and "@type" for
  // a union kind).
  platform::json::Json serialize() const;

  // The stored value: format byte, body, compressed when large.
  std::vector<std::uint8_t> encode() const;

  // Appends one entry per finding; true when none was appended.
  bool validate(ValidationErrors& out) const;

  // Appends, for every secret of the object whose source is an environment
  // variable or a file, an invalid-value finding with the variant name
  // ("EnvironmentVariable" or "File") under the property of the field that
  // holds the secret (secret_sources.cc). Secrets given as values and absent
  // secrets add nothing.
  void check_secret_sources(ValidationErrors& out) const;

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

// Decodes the record of `kind` from a reader opened over its stored value.
std::expected<Object, DecodeError> decode_object(ObjectType kind, Reader& reader);
// Opens a stored value and decodes the record of `kind` from it.
std::expected<Object, DecodeError> decode_object(ObjectType kind, std::span<const std::uint8_t> stored);

// The stored value of an object (same as Object::encode).
std::vector<std::uint8_t> encode_object(const Object& object);

}  // namespace pickle

namespace json {

// Reads the typed object of `kind` from its JSON form; the reader's error
// unchanged on failure. `duplicates`, when the value was parsed from a
// text, makes a member given twice an error.
std::expected<Object, ReadError> deserialize_object(ObjectType kind, const platform::json::Json& value,
                                                    const platform::json::DuplicateKeys* duplicates = nullptr);

}  // namespace json

namespace schema {

// Appends the findings of the object's validator; true when none.
bool validate_object(const Object& object, ValidationErrors& out);

}  // namespace schema

}  // namespace v1::registry
