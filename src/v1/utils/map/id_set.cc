#include "v1/utils/map/id_set.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "platform/hash/siphash.h"

namespace v1::utils::map {
namespace {

// Process-wide keys drawn once from the system's random source; every new
// hash set takes them with a distinct counter so no two sets share keys.
struct KeySource {
  uint64_t k0;
  uint64_t k1;
  std::atomic<uint64_t> counter{0};
  KeySource() {
    std::random_device rd;
    k0 = (uint64_t{rd()} << 32) | rd();
    k1 = (uint64_t{rd()} << 32) | rd();
  }
};

KeySource& key_source() {
  static KeySource source;
  return source;
}

}  // namespace

IdSet::KeyedHash::KeyedHash() {
  KeySource& s = key_source();
  k0 = s.k0 + s.counter.fetch_add(1, std::memory_order_relaxed);
  k1 = s.k1;
}

std::size_t IdSet::KeyedHash::operator()(uint64_t id) const {
  platform::hash::SipHasher13 h(k0, k1);
  h.write_u64(id);
  return static_cast<std::size_t>(h.finish());
}

void IdSet::promote(std::size_t reserve) {
  std::unordered_set<uint64_t, KeyedHash> set(0, KeyedHash());
  set.reserve(reserve);
  for (uint64_t id : list_) set.insert(id);
  hash_ = std::move(set);
  list_ = std::vector<uint64_t>();
  hashed_ = true;
}

void IdSet::insert(uint64_t id) {
  if (hashed_) {
    hash_.insert(id);
    return;
  }
  if (std::find(list_.begin(), list_.end(), id) != list_.end()) return;
  list_.push_back(id);
  if (list_.size() <= kListCapacity) return;
  promote(list_.size());
}

bool IdSet::remove(uint64_t id) {
  if (!hashed_ && list_.size() > kRemoveScanLimit) promote(list_.size());
  if (hashed_) return hash_.erase(id) != 0;
  auto it = std::find(list_.begin(), list_.end(), id);
  if (it == list_.end()) return false;
  *it = list_.back();
  list_.pop_back();
  return true;
}

bool IdSet::contains(uint64_t id) const {
  if (hashed_) return hash_.contains(id);
  return std::find(list_.begin(), list_.end(), id) != list_.end();
}

}  // namespace v1::utils::map
