// The index keys a registry object contributes to the data store: unique
// values (PrimaryKey), lookup entries (Index, among them the lowercased
// words of free texts) and references to other objects (ForeignKey). The
// store's registry writer turns them into entries and checks.
#pragma once

#include <compare>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "v016/registry/object_type.h"

namespace v016::registry {

// The value inside a key: a text, bytes, an 8-byte big-endian integer, a
// 2-byte big-endian small integer, or nothing.
struct IndexValue {
  struct Text {
    std::string text;
    friend auto operator<=>(const Text&, const Text&) = default;
  };
  struct Bytes {
    std::string bytes;
    friend auto operator<=>(const Bytes&, const Bytes&) = default;
  };
  struct Absent {
    friend auto operator<=>(const Absent&, const Absent&) = default;
  };
  std::variant<Text, Bytes, std::uint64_t, std::uint16_t, Absent> value = Absent{};

  static IndexValue text(std::string t) { return {Text{std::move(t)}}; }
  static IndexValue bytes(std::string b) { return {Bytes{std::move(b)}}; }
  static IndexValue integer(std::uint64_t v) { return {v}; }
  static IndexValue small_integer(std::uint16_t v) { return {v}; }
  static IndexValue absent() { return {Absent{}}; }

  // The bytes the store keeps.
  std::string to_bytes() const;

  friend auto operator<=>(const IndexValue&, const IndexValue&) = default;
  friend bool operator==(const IndexValue&, const IndexValue&) = default;
};

struct IndexKey {
  enum class Kind : std::uint8_t { PrimaryKey, Index, ForeignKey };

  Kind kind;
  Property property{0};      // PrimaryKey, Index
  IndexValue first;          // PrimaryKey: first; Index: the value; ForeignKey: variant
  IndexValue second;         // PrimaryKey only
  bool global = false;       // PrimaryKey only: no kind in the entry
  ObjectType object{0};      // ForeignKey: referenced kind
  std::uint64_t id = 0;      // ForeignKey: referenced id

  static IndexKey unique(Property p, IndexValue first, IndexValue second = {}, bool global = false) {
    return {Kind::PrimaryKey, p, std::move(first), std::move(second), global, ObjectType(0), 0};
  }
  static IndexKey index(Property p, IndexValue v) { return {Kind::Index, p, std::move(v), {}, false, ObjectType(0), 0}; }
  static IndexKey reference(ObjectType kind, std::uint64_t id, IndexValue variant = {}) {
    return {Kind::ForeignKey, Property(0), std::move(variant), {}, false, kind, id};
  }

  friend auto operator<=>(const IndexKey&, const IndexKey&) = default;
  friend bool operator==(const IndexKey&, const IndexKey&) = default;
};

using IndexKeys = std::set<IndexKey>;

// Adds one Index key of `property` per word of `text`: runs of ASCII
// letters and digits and of non-ASCII alphabetic or numeric characters,
// at least 2 bytes long, lowercased. A repeated word adds one key.
void index_text_words(IndexKeys& keys, Property property, std::string_view text);

// Adds the references to `kind`'s tenant: ref(Tenant, id) and
// index("memberTenantId", id).
void add_tenant_keys(IndexKeys& keys, std::uint64_t tenant);

}  // namespace v016::registry
