// WeightedCache: a sharded, bounded, concurrent in-memory map whose entries
// carry a weight (bytes, as the caller estimates them). Each shard holds an
// equal part of the capacity behind its own read-write lock: lookups take the
// read lock and mark the entry as recently used; inserts and removals take
// the write lock, one entry at a time. When a shard is over its part, entries
// are evicted in second-chance order (oldest first, skipping once an entry
// used since it was last passed over).
//
// An entry heavier than the sizing's largest entry weight is not stored, and
// nothing is evicted for it.
//
//   WeightedCache<std::uint32_t, std::shared_ptr<const Rec>> c(sizing);
//   c.insert(7, rec, weight);
//   if (auto hit = c.get(7)) use(*hit);
//
// Thread-safe. Lock order: one shard lock at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "v1/common/cache/sizing.h"

namespace v1::common::cache {

template <class K, class V, class Hash = std::hash<K>>
class WeightedCache {
 public:
  explicit WeightedCache(const CacheSizing& sizing)
      : sizing_(sizing), shard_capacity_(sizing.capacity / sizing.shards), shards_(sizing.shards) {
    const std::uint64_t per_shard = sizing.estimated_entries / sizing.shards;
    for (auto& shard : shards_) shard.map.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(per_shard, 1 << 16)));
  }

  const CacheSizing& sizing() const { return sizing_; }

  // The value under `key`, marked as recently used.
  std::optional<V> get(const K& key) const {
    const Shard& shard = shard_of(key);
    std::shared_lock lock(shard.mutex);
    auto it = shard.map.find(key);
    if (it == shard.map.end()) return std::nullopt;
    it->second->referenced.store(true, std::memory_order_relaxed);
    return it->second->value;
  }

  // Stores `value` under `key` (replacing any entry of that key); false when
  // it is heavier than the largest entry weight and was not stored.
  bool insert(const K& key, V value, std::uint64_t weight) {
    if (weight > sizing_.max_entry_weight()) return false;
    Shard& shard = shard_of(key);
    std::unique_lock lock(shard.mutex);
    if (auto it = shard.map.find(key); it != shard.map.end()) shard.erase(it);
    shard.order.emplace_back(key, std::move(value), weight);
    shard.map.emplace(key, std::prev(shard.order.end()));
    shard.weight += weight;
    while (shard.weight > shard_capacity_ && !shard.order.empty()) {
      auto oldest = shard.order.begin();
      if (oldest->referenced.exchange(false, std::memory_order_relaxed) && std::next(oldest) != shard.order.end()) {
        shard.order.splice(shard.order.end(), shard.order, oldest);
        continue;
      }
      shard.erase(shard.map.find(oldest->key));
    }
    return true;
  }

  // Removes the entry of `key` when `pred(value)` holds, under the write
  // lock; true when one was removed.
  template <class Pred>
  bool remove_if(const K& key, Pred&& pred) {
    Shard& shard = shard_of(key);
    std::unique_lock lock(shard.mutex);
    auto it = shard.map.find(key);
    if (it == shard.map.end() || !pred(static_cast<const V&>(it->second->value))) return false;
    shard.erase(it);
    return true;
  }
  bool remove(const K& key) {
    return remove_if(key, [](const V&) { return true; });
  }

  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& shard : shards_) {
      std::shared_lock lock(shard.mutex);
      n += shard.map.size();
    }
    return n;
  }

 private:
  struct Entry {
    Entry(const K& k, V v, std::uint64_t w) : key(k), value(std::move(v)), weight(w) {}
    K key;
    V value;
    std::uint64_t weight;
    mutable std::atomic<bool> referenced{false};
  };
  struct Shard {
    mutable std::shared_mutex mutex;
    std::list<Entry> order;  // oldest first
    std::unordered_map<K, typename std::list<Entry>::iterator, Hash> map;
    std::uint64_t weight = 0;

    void erase(typename std::unordered_map<K, typename std::list<Entry>::iterator, Hash>::iterator it) {
      weight -= it->second->weight;
      order.erase(it->second);
      map.erase(it);
    }
  };

  Shard& shard_of(const K& key) { return shards_[Hash{}(key) % shards_.size()]; }
  const Shard& shard_of(const K& key) const { return shards_[Hash{}(key) % shards_.size()]; }

  CacheSizing sizing_;
  std::uint64_t shard_capacity_;
  std::vector<Shard> shards_;
};

}  // namespace v1::common::cache
