// Orders aggregate-report records, larger sort key first, before a record
// list is trimmed to its limit. Stable: records with equal keys keep their
// relative order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace v1::utils {

// Insertion sort: each record from the second onward moves left past every
// earlier record with a smaller key and stops behind the first one whose key
// is greater or equal. Meant for short lists (the callers use it for 2 to 20
// records). `key(record)` gives the record's unsigned 64-bit sort key.
template <class T, class KeyFn>
void sort_by_key_descending(std::span<T> records, KeyFn key) {
  for (std::size_t i = 1; i < records.size(); ++i) {
    const uint64_t k = key(records[i]);
    if (k <= key(records[i - 1])) continue;
    T moving = std::move(records[i]);
    std::size_t j = i;
    while (j > 0 && key(records[j - 1]) < k) {
      records[j] = std::move(records[j - 1]);
      --j;
    }
    records[j] = std::move(moving);
  }
}

}  // namespace v1::utils
