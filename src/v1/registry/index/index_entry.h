// One index entry of a registry object, and the set the entries of one
// object are gathered in.
//
// PrimaryKey: the pair (first, second) may be held by one object only per
//   property: among objects of the same kind, or with `global` among objects
//   of every kind using the property.
// Indexed: one searchable value of a property.
// ForeignKey: a reference to object `id` of kind `object_type`; `value` is
//   None except for references that say what the referenced object must be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "v1/registry/index/index_value.h"
#include "v1/registry/object_type.h"
#include "v1/registry/property.h"

namespace v1::registry::index {

struct IndexEntry {
  enum class Kind : std::uint8_t { PrimaryKey, Indexed, ForeignKey };

  Kind kind;
  IndexValue value;                 // PrimaryKey: first; Indexed, ForeignKey: the value
  IndexValue second;                // PrimaryKey only
  Property property{0};             // PrimaryKey, Indexed
  bool global = false;              // PrimaryKey
  std::uint64_t id = 0;             // ForeignKey
  ObjectType object_type{0};        // ForeignKey

  static IndexEntry primary_key(Property p, IndexValue first, IndexValue second = {}, bool global = false) {
    return {Kind::PrimaryKey, std::move(first), std::move(second), p, global, 0, ObjectType(0)};
  }
  static IndexEntry indexed(Property p, IndexValue value) {
    return {Kind::Indexed, std::move(value), {}, p, false, 0, ObjectType(0)};
  }
  static IndexEntry foreign_key(ObjectType kind, std::uint64_t id, IndexValue value = {}) {
    return {Kind::ForeignKey, std::move(value), {}, Property(0), false, id, kind};
  }

  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

struct IndexEntryHash {
  std::size_t operator()(const IndexEntry& e) const;
};

// The entries of one object; an entry equal to one present is dropped.
using IndexKeySet = std::unordered_set<IndexEntry, IndexEntryHash>;

// The entries of an object's owning tenant, when it has one: a reference to
// the Tenant and the tenant id indexed under `memberTenantId`.
void add_tenant_entries(IndexKeySet& set, std::optional<std::uint64_t> tenant_id);

}  // namespace v1::registry::index

// The registry's callers name these without the folder.
namespace v1::registry {
using index::IndexEntry;
using index::IndexEntryHash;
using index::IndexKeySet;
using index::add_tenant_entries;
}  // namespace v1::registry
