// The index entries of a registry object (unique keys, non-unique indexes
// and references to other objects) and their encoding into registry keys.
//
//   IndexValue bytes := text | bytes | u64be (kinds 2, 3) | u16be | nothing
//   Unique  -> key Registry Unique {per_kind, kind, property,
//              first bytes ++ second bytes}, value kind:u16be id:u64be
//   Index   -> key Registry Index {kind, property, value bytes, id}, no value
//   Reference -> key Registry Reference {kind, id, target}, empty value
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "v016/store/bytes.h"

namespace v016::store::registry {

struct IndexValue {
  enum class Kind : uint8_t { Text = 0, Bytes = 1, U64 = 2, Id = 3, U16 = 4, None = 5 };
  Kind kind = Kind::None;
  store::Bytes bytes;  // Text, Bytes
  uint64_t number = 0;  // U64, Id, U16

  static IndexValue text(std::string_view t) { return {Kind::Text, store::Bytes(t.begin(), t.end()), 0}; }
  static IndexValue of_bytes(store::Bytes b) { return {Kind::Bytes, std::move(b), 0}; }
  static IndexValue u64(uint64_t n) { return {Kind::U64, {}, n}; }
  static IndexValue id(uint64_t n) { return {Kind::Id, {}, n}; }
  static IndexValue u16(uint16_t n) { return {Kind::U16, {}, n}; }
  static IndexValue none() { return {}; }

  store::Bytes encode() const;
  friend bool operator==(const IndexValue&, const IndexValue&) = default;
};

// The first value's encoding followed by the second's.
store::Bytes encode_unique_value(const IndexValue& first, const IndexValue& second);

struct IndexEntry {
  struct Unique {
    uint16_t property;
    bool per_kind;
    IndexValue first;
    IndexValue second;
    friend bool operator==(const Unique&, const Unique&) = default;
  };
  struct Index {
    uint16_t property;
    IndexValue value;
    friend bool operator==(const Index&, const Index&) = default;
  };
  struct Reference {
    uint16_t target_kind;
    uint64_t target_id;
    IndexValue tag;  // tells referring fields apart; not written
    friend bool operator==(const Reference&, const Reference&) = default;
  };
  std::variant<Unique, Index, Reference> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  IndexEntry(T x) : v(std::move(x)) {}  // NOLINT
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

}  // namespace v016::store::registry
