// Descriptors of the registry's schema: what the generator emits from
// schema/v016/*.toml and what the engine walks to read JSON, encode and
// decode the stored form, validate and build the generic value.
//
// A descriptor never owns data. Field storage is reached through small
// accessor functions, so the records stay plain structs (see the generated
// schema.h); containers are reached through the ops tables below.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "generic/registry/descriptor.h"
#include "v016/registry/common_names.h"
#include "v016/registry/index_key.h"
#include "v016/registry/object_type.h"

namespace v016::registry::desc {

// The parts both versions' descriptors share (generic/registry/descriptor.h).
using generic::registry::desc::Checks;
using generic::registry::desc::EnumDesc;
using generic::registry::desc::items_ops;
using generic::registry::desc::kFieldDefaultNow;
using generic::registry::desc::map_ops;
using generic::registry::desc::optional_ops;
using generic::registry::desc::OptionalOps;
using generic::registry::desc::SeqOps;
using generic::registry::desc::vector_ops;

enum class TypeCode : std::uint8_t {
  Bool,      // bool
  U64,       // std::uint64_t
  I64,       // std::int64_t
  F64,       // double
  Duration,  // types::Duration
  DateTime,  // types::UtcDateTime
  String,    // std::string
  Id,        // types::Id
  IpAddr,    // types::IpAddr
  IpMask,    // types::IpAddrOrMask
  Event,     // std::uint16_t: the code of a v016::trc::EventType
  Blob,      // v016::types::BlobId (stored as its hash only)
  TraceKey,  // std::uint16_t: the number of a v016::trc::Key
  Metric,    // std::uint16_t: the id of a v016::trc::MetricType
  Socket,    // types::SocketAddr (stored without its scope id)
  Enum,      // std::uint16_t position
  Struct,    // generated struct
  Union,     // generated struct with `variant` and one body per variant
  Optional,  // std::optional<element>
  List,      // std::vector<element>
  Set,       // std::vector<element>, no repeats when read from JSON
  Items,     // std::vector<types::Item<element>>
  Map,       // std::vector<std::pair<key, element>>
};

struct StructDesc;
struct UnionDesc;

struct TypeDesc {
  TypeCode code;
  const EnumDesc* enumeration = nullptr;
  const StructDesc* structure = nullptr;
  const UnionDesc* union_ = nullptr;
  const TypeDesc* element = nullptr;  // Optional, List, Set, Items; map value
  const TypeDesc* key = nullptr;      // Map
  const OptionalOps* optional = nullptr;
  const SeqOps* seq = nullptr;
};

// Field flags.
inline constexpr std::uint8_t kFieldSecret = 1;      // masked in the generic value
inline constexpr std::uint8_t kFieldOmitAbsent = 2;  // absent optional left out of the generic value

// `FieldDesc::until` of a field that every revision stores.
inline constexpr std::uint8_t kStoredInEveryRevision = 0xFF;

// One index key a field contributes (applied to the value, to a present
// optional value, or to each element of a list or set).
struct KeyRule {
  enum class Kind : std::uint8_t {
    Words,         // index(property, word) per word of a text
    Unique,        // unique(field, value)
    UniqueGlobal,  // unique(field, value, global)
    Index,         // index(field, value)
    Reference,     // ref(target, id)
    Tenant,        // ref(Tenant, id) and index("memberTenantId", id)
  };
  Kind kind;
  Property property;  // Words: the key's property; otherwise the field's
  ObjectType target;  // Reference
};

struct FieldDesc {
  std::string_view name;
  Property property;
  const TypeDesc* type;
  std::uint8_t since;  // revision of the stored form that added the field
  std::uint8_t flags;
  Checks checks;
  void* (*addr)(void* record);
  std::span<const KeyRule> keys = {};
  // The newest revision of the stored form that still holds the field. A
  // field dropped after that revision sits only in the structure's `stored`
  // list: the decoder reads it from older records into a scratch value and
  // drops it; nothing else sees it.
  std::uint8_t until = kStoredInEveryRevision;
};

struct StructDesc {
  std::string_view name;
  std::span<const FieldDesc> fields;
  void* (*create)();  // a default record
  void (*destroy)(void*);
  // Gives a record its default value again: a value read replaces whatever
  // the holding field's default preset, so absent members take the
  // structure's own defaults.
  void (*reset)(void*);
  // Every field in stored order, the fields that only older records hold
  // included; empty when the structure has none (then `fields` is the
  // stored order). Only the decoder walks it.
  std::span<const FieldDesc> stored = {};
};

struct VariantDesc {
  std::string_view name;
  const StructDesc* body;       // nullptr for a variant without fields
  void* (*addr)(void* record);  // the body inside the union record
};

struct UnionDesc {
  std::string_view name;
  std::span<const VariantDesc> variants;
  bool tag_index;  // JSON may give the variant by its position anywhere, not only inside a union's body
  std::uint16_t* (*tag)(void* record);
  void* (*create)();  // a default record
  void (*destroy)(void*);
  void (*reset)(void*);  // gives a record its default value again
};

struct KindDesc {
  ObjectType kind;
  const TypeDesc* type;  // Struct or Union
  void* (*create)();
  void (*destroy)(void*);
  void* (*clone)(const void*);
  bool (*equal)(const void*, const void*);
  // Keys the field rules cannot express, added after them (a named hook).
  void (*index_keys)(const void* record, std::set<IndexKey>& keys) = nullptr;
};

// The descriptor of a kind, or nullptr when the kind has no schema yet.
const KindDesc* find_kind(ObjectType kind);
// The descriptor of a named structure, union or enumeration of the schema.
const TypeDesc* find_type(std::string_view name);
// Every kind that has a schema, in kind order.
std::span<const KindDesc* const> registered_kinds();

}  // namespace v016::registry::desc
