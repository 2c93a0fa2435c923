// read_ranges: reads, in one call, every key (and value) of one subspace that
// lies inside any of a list of ranges, and hands each pair to the caller's
// sink. One call serves a whole list: on SQLite one permit, one connection
// and one prepared statement.
//
// Of each range only `begin`, `end` (both inclusive) and `values` are used;
// every range is read ascending and whole. The subspace is the first range's;
// the SQL back ends take the values flag from the first range, the in-memory
// back end always hands the stored value. Pairs arrive range by range in
// list order, so a key inside two overlapping ranges arrives twice.
//
// The sink answers true to continue, false to end the read successfully, or
// an error that ends it. Every failure leaving this function carries one
// `causedBy` naming it. An empty list succeeds without touching the store.
#pragma once

#include <vector>

#include "v1/store/store.h"

namespace v1::store::ranges {

using RangeSink = ScanFn;

Result<void> read_ranges(const Store& store, std::vector<IterateParams> ranges, const RangeSink& sink);

}  // namespace v1::store::ranges
