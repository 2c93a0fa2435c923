// A set of 64-bit ids that stays a plain vector while small. Inserting into a
// vector of 256 ids turns it into a hash set; removing from a vector of more
// than 32 ids does so first. Order does not matter: writers sort the ids.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace v1::store {

class IdSet {
 public:
  bool contains(uint64_t id) const;
  // Inserts `id` unless present.
  void insert(uint64_t id);
  // Removes `id` when present.
  void remove(uint64_t id);
  bool empty() const { return hashed_ ? set_.empty() : vec_.empty(); }
  std::size_t size() const { return hashed_ ? set_.size() : vec_.size(); }
  // The ids in no particular order.
  std::vector<uint64_t> to_vector() const;
  bool is_hashed() const { return hashed_; }

 private:
  void to_hash();

  bool hashed_ = false;
  std::vector<uint64_t> vec_;
  std::unordered_set<uint64_t> set_;
};

}  // namespace v1::store
