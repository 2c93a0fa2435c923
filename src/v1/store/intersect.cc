#include "v1/store/intersect.h"

#include <algorithm>

namespace v1::store::registry::query {

void intersect_sorted(std::vector<uint64_t>& ids, std::span<const uint64_t> other) {
  const std::size_t m = ids.size();
  const std::size_t k = other.size();
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t w = 0;
  while (b < k && a < m) {
    const uint64_t x = ids[a];
    const uint64_t y = other[b];
    if (x < y) {
      a = static_cast<std::size_t>(std::lower_bound(ids.begin() + static_cast<std::ptrdiff_t>(a), ids.end(), y) -
                                   ids.begin());
    } else if (y < x) {
      b = static_cast<std::size_t>(std::lower_bound(other.begin() + static_cast<std::ptrdiff_t>(b), other.end(), x) -
                                   other.begin());
    } else {
      ids[w++] = x;
      ++a;
      ++b;
    }
  }
  ids.resize(w);
}

}  // namespace v1::store::registry::query
