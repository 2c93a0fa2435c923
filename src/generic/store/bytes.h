// Byte strings of both stores: owned keys and values, and views of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace generic::store {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// Unsigned byte-wise order; of two strings where one is a prefix of the other,
// the shorter sorts first. This is the order of keys in every back end.
inline bool key_less(ByteView a, ByteView b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// key_less as a transparent comparator, for ordered maps of owned keys that
// are searched with views.
struct KeyLess {
  using is_transparent = void;
  bool operator()(ByteView a, ByteView b) const { return key_less(a, b); }
  bool operator()(const Bytes& a, const Bytes& b) const { return key_less(a, b); }
  bool operator()(const Bytes& a, ByteView b) const { return key_less(a, b); }
  bool operator()(ByteView a, const Bytes& b) const { return key_less(a, b); }
};

}  // namespace generic::store
