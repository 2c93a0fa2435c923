// get_or_load: a cache lookup that joins concurrent loads of one key.
//
// The first caller that misses becomes the key's loader; later callers of
// the same key wait for it without loading. A record the load yields is
// stored in the cache and handed to every waiting caller. A load that ends
// without a record (nothing, a failure, or an exception leaving the load)
// goes to this caller only; the key passes to the caller that started
// waiting last, which loads itself, while the others keep waiting. A caller
// never receives another caller's failure.
//
//   auto r = get_or_load(gate, cache, id, [&] { return load(id); }, weigh);
//
// Lock order: the gate's mutex, then one cache shard lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "v1/common/cache/weighted_cache.h"

namespace v1::common::cache {

// The keys being loaded at the moment, with their waiting callers.
template <class K, class V>
class LoadGate {
 public:
  struct Pending {
    std::optional<V> record;         // set when the load yielded one
    std::vector<std::uint64_t> waiting;  // tickets, in the order callers began to wait
    std::uint64_t handed_to = 0;     // the ticket that loads next (0: none)
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::unordered_map<K, std::shared_ptr<Pending>> pending;
  std::uint64_t next_ticket = 1;
};

// `load()` -> std::expected<std::optional<V>, E>; `weigh(const V&)` -> the
// entry weight in the cache.
template <class K, class V, class Load, class Weigh>
auto get_or_load(LoadGate<K, V>& gate, WeightedCache<K, V>& cache, const K& key, Load&& load, Weigh&& weigh)
    -> decltype(load()) {
  if (auto hit = cache.get(key)) return std::optional<V>(std::move(*hit));

  std::unique_lock lock(gate.mutex);
  std::shared_ptr<typename LoadGate<K, V>::Pending> pending;
  if (auto it = gate.pending.find(key); it != gate.pending.end()) {
    pending = it->second;
    const std::uint64_t ticket = gate.next_ticket++;
    pending->waiting.push_back(ticket);
    gate.changed.wait(lock, [&] { return pending->record || pending->handed_to == ticket; });
    if (pending->record) return std::optional<V>(*pending->record);
    pending->handed_to = 0;  // this caller loads now
  } else {
    if (auto hit = cache.get(key)) return std::optional<V>(std::move(*hit));  // stored meanwhile
    pending = std::make_shared<typename LoadGate<K, V>::Pending>();
    gate.pending.emplace(key, pending);
  }
  lock.unlock();

  // Passes the key to the last waiting caller, or forgets it.
  auto hand_over = [&] {
    std::lock_guard relock(gate.mutex);
    if (pending->waiting.empty()) {
      gate.pending.erase(key);
      return;
    }
    pending->handed_to = pending->waiting.back();
    pending->waiting.pop_back();
    gate.changed.notify_all();
  };
  struct HandOverOnUnwind {
    decltype(hand_over)& f;
    bool armed = true;
    ~HandOverOnUnwind() {
      if (armed) f();
    }
  } guard{hand_over};

  auto result = load();
  guard.armed = false;
  if (result && *result) {
    std::lock_guard relock(gate.mutex);
    cache.insert(key, **result, weigh(**result));
    pending->record = **result;
    gate.pending.erase(key);
    gate.changed.notify_all();
  } else {
    hand_over();
  }
  return result;
}

}  // namespace v1::common::cache
