// CacheSizing: how one cache of the cache set is sized: its weight capacity
// in bytes, its estimated entry count, its shard count and, for a labelled
// cache, its label and the largest weight one entry may have.
//
//   estimated entries = capacity / per-entry estimate, at least 1
//   default shards    = largest power of two <= min(4 per processor,
//                       estimated entries / 256), at least 1
//   hot share         = 0.97 of the capacity
//   ghost entries     = estimated entries / 2
//   largest entry     = capacity / shards (an entry must fit in its shard)
#pragma once

#include <cstdint>
#include <string_view>

namespace v1::common::cache {

// What a labelled cache's users add to the weight of every entry.
inline constexpr std::uint64_t kEntryOverhead = 48;

struct CacheSizing {
  std::string_view label;  // empty for a cache without a label
  std::uint64_t capacity = 0;
  std::uint64_t estimated_entries = 1;
  std::uint32_t shards = 1;

  // Capacity divided by `per_entry` (at least 1), with default sharding.
  static CacheSizing make(std::string_view label, std::uint64_t capacity, std::uint64_t per_entry);
  // The same with one shard.
  static CacheSizing single_shard(std::string_view label, std::uint64_t capacity, std::uint64_t per_entry);

  std::uint64_t hot_capacity() const { return static_cast<std::uint64_t>(static_cast<double>(capacity) * 0.97); }
  std::uint64_t ghost_entries() const { return estimated_entries / 2; }
  std::uint64_t max_entry_weight() const { return capacity / shards; }

  friend bool operator==(const CacheSizing&, const CacheSizing&) = default;
};

// The default shard count of a cache with this estimated entry count.
std::uint32_t default_shards(std::uint64_t estimated_entries);

}  // namespace v1::common::cache
