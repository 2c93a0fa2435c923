// The entries of a collection in the stored form of either version (see
// descriptor_walk.h): both store a list, set, numbered list or map as its
// count (in the version's own integer form) followed by its entries,
//
//   entries := (key value)*   -- maps
//            | value*         -- lists, sets, numbered lists
//
// where a numbered list's item numbers are not stored: reading numbers the
// elements 0, 1, 2, ... The count and the values are the version's to write
// and read; these walks only visit the entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "generic/registry/descriptor_walk.h"

namespace generic::registry::walk {

// Calls `encode(type, value)` on each entry of a collection: a map's key
// before its value.
template <class TypeDesc, class Encode>
void encode_entries(const TypeDesc& t, const void* v, Encode encode) {
  const std::size_t n = t.seq->size(v);
  for (std::size_t i = 0; i < n; ++i) {
    if (t.code == decltype(t.code)::Map) encode(*t.key, t.seq->key(mut(v), i));
    encode(*t.element, t.seq->value(mut(v), i));
  }
}

// Replaces the collection by `count` entries read with `decode(type, value)`
// (false when the bytes are corrupt), after reserving room for `reserve`.
template <class TypeDesc, class Count, class Decode>
bool decode_entries(const TypeDesc& t, void* v, Count count, std::size_t reserve, Decode decode) {
  using Code = decltype(t.code);
  t.seq->clear(v);
  t.seq->reserve(v, reserve);
  for (Count i = 0; i < count; ++i) {
    t.seq->append(v);
    const std::size_t at = t.seq->size(v) - 1;
    if (t.code == Code::Items) as<std::uint32_t>(t.seq->key(v, at)) = static_cast<std::uint32_t>(i);
    if (t.code == Code::Map && !decode(*t.key, t.seq->key(v, at))) return false;
    if (!decode(*t.element, t.seq->value(v, at))) return false;
  }
  return true;
}

}  // namespace generic::registry::walk
