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

#include "v016/registry/index_key.h"
#include "v016/registry/object_type.h"
#include "v016/registry/types/values.h"

namespace v016::registry::desc {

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
  Enum,      // std::uint16_t position
  Struct,    // generated struct
  Union,     // generated struct with `variant` and one body per variant
  Optional,  // std::optional<element>
  List,      // std::vector<element>
  Set,       // std::vector<element>, no repeats when read from JSON
  Items,     // std::vector<types::Item<element>>
  Map,       // std::vector<std::pair<key, element>>
};

// Values by stored number; an empty name marks an unassigned number, which
// reads as `unassigned_reads_as` (or is corrupt when that is -1).
struct EnumDesc {
  std::string_view name;
  std::span<const std::string_view> values;
  int unassigned_reads_as = -1;
  // Read from JSON as a text parsed into a value: a value of another JSON
  // type expects "a string" rather than a variant identifier.
  bool read_as_text = false;

  // The number of `name`, or -1.
  int find(std::string_view name) const {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i] == name) return static_cast<int>(i);
    return -1;
  }
};

struct OptionalOps {
  bool (*has)(const void*);
  void* (*get)(void*);
  void* (*emplace)(void*);
  void (*reset)(void*);
};

// Sequences: `at` gives the element (List, Set) or the pair/item holder;
// `key` and `value` give the item number or map key and the element.
struct SeqOps {
  std::size_t (*size)(const void*);
  void* (*append)(void*);
  void (*reserve)(void*, std::size_t);
  void (*erase)(void*, std::size_t);
  void* (*key)(void*, std::size_t);
  void* (*value)(void*, std::size_t);
  void (*clear)(void*);
  // Items only: orders the elements by item number; of equal numbers the
  // element appended last stays.
  void (*normalize)(void*) = nullptr;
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
inline constexpr std::uint8_t kFieldDefaultNow = 4;  // date-time default: the time of reading

// Validation rules of one field, checked in this order.
struct Checks {
  bool required = false;      // texts not empty, ids not unset (each element of a collection)
  std::uint32_t min_len = 0;  // collections: at least this many elements
  bool not_max = false;       // ids and date-times: the all-ones value is invalid
  bool not_any_ipv4 = false;  // networks: the IPv4 address 0.0.0.0 is invalid
  std::optional<std::int64_t> min_value;  // numbers; durations in milliseconds
  std::optional<std::int64_t> max_value;
  std::uint32_t min_millis = 0;  // durations: Invalid (the milliseconds) and MinValue below it
};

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
};

struct StructDesc {
  std::string_view name;
  std::span<const FieldDesc> fields;
  void* (*create)();  // a default record
  void (*destroy)(void*);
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

// Ops tables for the container types the generator uses.
template <class T>
inline constexpr OptionalOps optional_ops{
    [](const void* p) { return static_cast<const std::optional<T>*>(p)->has_value(); },
    [](void* p) -> void* { return &**static_cast<std::optional<T>*>(p); },
    [](void* p) -> void* { return &static_cast<std::optional<T>*>(p)->emplace(); },
    [](void* p) { static_cast<std::optional<T>*>(p)->reset(); },
};

template <class T>
inline constexpr SeqOps vector_ops{
    [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); },
    [](void* p) -> void* { return &static_cast<std::vector<T>*>(p)->emplace_back(); },
    [](void* p, std::size_t n) { static_cast<std::vector<T>*>(p)->reserve(n); },
    [](void* p, std::size_t i) {
      auto* v = static_cast<std::vector<T>*>(p);
      v->erase(v->begin() + static_cast<std::ptrdiff_t>(i));
    },
    nullptr,
    [](void* p, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; },
    [](void* p) { static_cast<std::vector<T>*>(p)->clear(); },
};

template <class T>
inline constexpr SeqOps items_ops{
    [](const void* p) { return static_cast<const std::vector<types::Item<T>>*>(p)->size(); },
    [](void* p) -> void* { return &static_cast<std::vector<types::Item<T>>*>(p)->emplace_back(); },
    [](void* p, std::size_t n) { static_cast<std::vector<types::Item<T>>*>(p)->reserve(n); },
    [](void* p, std::size_t i) {
      auto* v = static_cast<std::vector<types::Item<T>>*>(p);
      v->erase(v->begin() + static_cast<std::ptrdiff_t>(i));
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<types::Item<T>>*>(p))[i].number;
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<types::Item<T>>*>(p))[i].value;
    },
    [](void* p) { static_cast<std::vector<types::Item<T>>*>(p)->clear(); },
    [](void* p) {
      auto& v = *static_cast<std::vector<types::Item<T>>*>(p);
      std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
      std::vector<types::Item<T>> out;
      out.reserve(v.size());
      for (auto& item : v) {
        if (!out.empty() && out.back().number == item.number) out.back() = std::move(item);
        else out.push_back(std::move(item));
      }
      v = std::move(out);
    },
};

template <class K, class V>
inline constexpr SeqOps map_ops{
    [](const void* p) { return static_cast<const std::vector<std::pair<K, V>>*>(p)->size(); },
    [](void* p) -> void* { return &static_cast<std::vector<std::pair<K, V>>*>(p)->emplace_back(); },
    [](void* p, std::size_t n) { static_cast<std::vector<std::pair<K, V>>*>(p)->reserve(n); },
    [](void* p, std::size_t i) {
      auto* v = static_cast<std::vector<std::pair<K, V>>*>(p);
      v->erase(v->begin() + static_cast<std::ptrdiff_t>(i));
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<std::pair<K, V>>*>(p))[i].first;
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<std::pair<K, V>>*>(p))[i].second;
    },
    [](void* p) { static_cast<std::vector<std::pair<K, V>>*>(p)->clear(); },
};

}  // namespace v016::registry::desc
