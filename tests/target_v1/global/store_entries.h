// Test helpers of the global writers: every entry of some subspaces of a
// store, and key bytes put together from parts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>

#include "v1/store/store.h"

namespace target_v1::global::store_entries {

using Entries = std::map<std::pair<char, v1::store::Bytes>, v1::store::Bytes>;

inline Entries entries(const v1::store::Store& store, std::string_view subspaces) {
  Entries out;
  for (char s : subspaces) {
    v1::store::IterateParams p;
    p.subspace = static_cast<uint8_t>(s);
    p.end = v1::store::Bytes(64, 0xFF);
    EXPECT_TRUE(store.iterate(p, [&](v1::store::ByteView k, v1::store::ByteView v) -> v1::store::Result<bool> {
      out[{s, v1::store::Bytes(k.begin(), k.end())}] = v1::store::Bytes(v.begin(), v.end());
      return true;
    }));
  }
  return out;
}

inline v1::store::Bytes be64(uint64_t v) {
  v1::store::Bytes out;
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

inline v1::store::Bytes cat(std::initializer_list<v1::store::Bytes> parts) {
  v1::store::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A counter's stored value (8 bytes little-endian).
inline int64_t counter_value(const v1::store::Bytes& value) {
  int64_t v = 0;
  for (std::size_t i = 0; i < 8 && i < value.size(); ++i) v |= static_cast<int64_t>(value[i]) << (8 * i);
  return v;
}

}  // namespace target_v1::global::store_entries
