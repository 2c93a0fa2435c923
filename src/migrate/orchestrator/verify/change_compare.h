// Equality of two change-log rows of one change id as verification compares
// them: by their net effect, so that two stores that recorded the same
// changes in another order, with repeated ids, or with an insert and a
// delete of one id inside one row, agree.
#pragma once

#include <cstdint>
#include <vector>

#include "model/source_types.h"

namespace migrate::orchestrator::verify {

// A new list, ascending, without repeats.
std::vector<uint64_t> sorted_unique(const std::vector<uint64_t>& ids);

// The net view of one half (items or containers) of a change set; every list
// ascending without repeats.
struct NetChanges {
  std::vector<uint64_t> created;    // inserts not among the deletes
  std::vector<uint64_t> updated;    // updates neither inserted nor deleted
  std::vector<uint64_t> destroyed;  // deletes not among the inserts
  friend bool operator==(const NetChanges&, const NetChanges&) = default;
};

enum class ChangeHalf : uint8_t { Items, Containers };

NetChanges net_changes(const model::ChangeSet& changes, ChangeHalf half);

// True when both halves have the same net view.
bool same_change(const model::LogRow& first, const model::LogRow& second);

}  // namespace migrate::orchestrator::verify
