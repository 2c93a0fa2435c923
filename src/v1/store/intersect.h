// Intersection of sorted id lists, used to combine query conditions that
// must all hold.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace v1::store::registry::query {

// Keeps in `ids` (sorted ascending) only the ids that also occur in `other`
// (sorted ascending), in place; runs of non-matching ids are skipped by
// binary search. Unsorted input gives an unspecified subset.
void intersect_sorted(std::vector<uint64_t>& ids, std::span<const uint64_t> other);

}  // namespace v1::store::registry::query
