// The document ids of one collection of an account that the source's change
// log inserted, updated and deleted after a given change id; each list
// ascending without repeats.
#pragma once

#include <cstdint>
#include <vector>

namespace model {

struct CollectionChanges {
  std::vector<uint32_t> inserted;
  std::vector<uint32_t> updated;
  std::vector<uint32_t> deleted;
  friend bool operator==(const CollectionChanges&, const CollectionChanges&) = default;
};

}  // namespace model
