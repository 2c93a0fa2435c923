// Counter arithmetic of every back end: a sum that would pass the 64-bit
// range stops at its end instead of wrapping.
#pragma once

#include <cstdint>
#include <limits>

namespace generic::store {

inline int64_t saturating_add(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return out;
}

}  // namespace generic::store
