#include "v1/store/id_set.h"

#include <algorithm>

namespace v1::store {

bool IdSet::contains(uint64_t id) const {
  if (hashed_) return set_.contains(id);
  return std::find(vec_.begin(), vec_.end(), id) != vec_.end();
}

void IdSet::to_hash() {
  set_.insert(vec_.begin(), vec_.end());
  vec_.clear();
  vec_.shrink_to_fit();
  hashed_ = true;
}

void IdSet::insert(uint64_t id) {
  if (hashed_) {
    set_.insert(id);
    return;
  }
  if (contains(id)) return;
  if (vec_.size() >= 256) {
    to_hash();
    set_.insert(id);
    return;
  }
  vec_.push_back(id);
}

void IdSet::remove(uint64_t id) {
  if (!hashed_ && vec_.size() > 32) to_hash();
  if (hashed_) {
    set_.erase(id);
    return;
  }
  auto it = std::find(vec_.begin(), vec_.end(), id);
  if (it == vec_.end()) return;
  *it = vec_.back();  // the last element takes the freed place
  vec_.pop_back();
}

std::vector<uint64_t> IdSet::to_vector() const {
  if (!hashed_) return vec_;
  return std::vector<uint64_t>(set_.begin(), set_.end());
}

}  // namespace v1::store
