// Descriptors of the version 1 registry schema: what tools/schema_gen.py
// emits from schema/v1/*.toml and what the engine (engine.h) walks to read
// and write JSON, encode and decode the stored form and validate.
//
// A descriptor never owns data. Field storage is reached through small
// accessor functions, so the records stay plain structs (the generated
// v1/registry/schema.h). The enumeration table, the container ops and the
// field checks are those both versions share (generic/registry/descriptor.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "generic/registry/descriptor.h"
#include "v1/registry/index/index_entry.h"
#include "v1/registry/object_type.h"
#include "v1/registry/property.h"
#include "v1/registry/types/values.h"

namespace v1::registry::desc {

using generic::registry::desc::Checks;
using generic::registry::desc::EnumDesc;
using generic::registry::desc::items_ops;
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
  DateTime,  // types::UTCDateTime
  String,    // std::string
  Id,        // types::Id
  IpAddr,    // types::IpAddr
  IpMask,    // types::IpAddrOrMask
  Event,     // std::uint16_t: the code of a v1::trc::EventType
  Blob,      // types::BlobId (stored as its hash only)
  Socket,    // types::SocketAddr
  Metric,    // std::uint16_t: the index of a v1::trc::MetricType
  TraceKey,  // std::uint16_t: the index of a v1::trc::Key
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

// Field flags: the one the version 0.16 descriptors use for date-times that
// default to the time of reading.
using generic::registry::desc::kFieldDefaultNow;

// One index entry a field contributes (applied to the value, to a present
// optional value, or to each element of a list or set).
struct KeyRule {
  enum class Kind : std::uint8_t {
    Words,         // indexed(property, word) per word of a text
    Unique,        // primary key (field, value)
    UniqueGlobal,  // primary key (field, value), global
    Index,         // indexed(field, value)
    Reference,     // foreign key (target, id)
    Tenant,        // the tenant entries of the object
  };
  Kind kind;
  Property property;  // Words: the entry's property; otherwise the field's
  ObjectType target;  // Reference
};

struct FieldDesc {
  std::string_view name;
  Property property;
  const TypeDesc* type;
  std::uint8_t flags;
  Checks checks;
  void* (*addr)(void* record);
  std::span<const KeyRule> keys = {};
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
  // The stored body is the fields' values one after the other: no length,
  // counts or flags (no boolean or optional field).
  bool packed = false;
  // The stored slot order when it differs from the declaration order: a
  // field position per slot, or -1 for a retired boolean slot (a flag bit
  // written clear and ignored when read). Empty: declaration order.
  std::span<const std::int16_t> stored = {};
};

struct VariantDesc {
  std::string_view name;
  const StructDesc* body;       // nullptr for a variant without fields
  void* (*addr)(void* record);  // the body inside the union record; nullptr when only read
  // A variant that only older stored values hold: its body is read and
  // checked, then the value becomes the variant of this number. The JSON
  // form and the writers never use it. -1 for every other variant.
  int reads_as = -1;
};

struct UnionDesc {
  std::string_view name;
  std::span<const VariantDesc> variants;
  bool tag_index;  // JSON may give the variant by its position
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
  // Entries the field rules cannot express, added after them (a named hook).
  void (*index_keys)(const void* record, IndexKeySet& keys) = nullptr;
  // The id an object of the kind has by its content, when it has one (a
  // named hook; a task's derived id).
  std::optional<std::uint64_t> (*derived_id)(const void* record) = nullptr;
};

// The descriptor of a kind, or nullptr when the kind has no schema yet.
const KindDesc* find_kind(ObjectType kind);
// The descriptor of a named structure, union or enumeration of the schema.
const TypeDesc* find_type(std::string_view name);
// Every kind that has a schema, in kind order.
std::span<const KindDesc* const> registered_kinds();
// Every enumeration of the schema.
std::span<const EnumDesc* const> all_enums();
// Whether the JSON reader's error for a name `e` does not have lists the
// value names ("expected one of ...") rather than none.
bool unknown_lists_names(const EnumDesc& e);

// The number of the value named `name` (exact bytes), or -1; constant time.
int find_enum_value(const EnumDesc& e, std::string_view name);

}  // namespace v1::registry::desc
