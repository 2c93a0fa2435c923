// A set of 64-bit ids that starts as a plain list searched linearly and turns
// itself into a hash set at its 257th distinct member; it never turns back.
// Small sets, the common case, then cost one allocation and no hashing.
//
// The hash set is keyed SipHash-1-3 with keys drawn from a process-wide random
// source, so iteration order in hash mode differs between processes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace v1::utils::map {

class IdSet {
 public:
  // The list holds at most this many ids.
  static constexpr std::size_t kListCapacity = 256;
  // remove() on a list of more ids than this moves to hash mode first.
  static constexpr std::size_t kRemoveScanLimit = 32;

  IdSet() = default;
  IdSet(std::initializer_list<uint64_t> ids) {
    for (uint64_t id : ids) insert(id);
  }
  // Collects ids from any iterable range, inserting each in turn.
  template <class Range>
  static IdSet collect(const Range& ids) {
    IdSet set;
    for (uint64_t id : ids) set.insert(id);
    return set;
  }

  // Adds `id` unless it is a member.
  void insert(uint64_t id);
  // Removes `id`; tells whether it was a member. In list mode a set of more
  // than 32 ids moves to hash mode first; a smaller list moves its last id
  // into the freed place.
  bool remove(uint64_t id);
  bool contains(uint64_t id) const;

  std::size_t size() const { return hashed_ ? hash_.size() : list_.size(); }
  bool empty() const { return size() == 0; }
  bool is_hashed() const { return hashed_; }

  // Calls f(id) for every member: list order in list mode, unspecified order
  // in hash mode.
  template <class F>
  void for_each(F&& f) const {
    if (hashed_) {
      for (uint64_t id : hash_) f(id);
    } else {
      for (uint64_t id : list_) f(id);
    }
  }

 private:
  struct KeyedHash {
    KeyedHash();  // fresh keys
    std::size_t operator()(uint64_t id) const;
    uint64_t k0;
    uint64_t k1;
  };

  void promote(std::size_t reserve);

  bool hashed_ = false;
  std::vector<uint64_t> list_;
  std::unordered_set<uint64_t, KeyedHash> hash_;
};

}  // namespace v1::utils::map
