// Counter-aware clear and add on a version 1 write batch. Changes to the same
// counter (account quota, per-account usage, tenant quota, queue quota) are
// folded into the batch's pending entry of that counter, which the batch
// turns into a clear and/or an add when it closes a chunk; every other value
// class is written at once. A folded change is counted into the batch's
// byte and operation counts once: a clear when it first clears the entry, an
// add when it finds the entry's delta at 0.
//
//   add 5, add -2   -> one pending delta of 3
//   add 5, clear    -> a clear only
//   clear, add 5    -> a clear, then an add of 5
//   add 5, set      -> the set only (WriteBatch::set drops the pending change)
#pragma once

#include <cstdint>
#include <optional>

#include "v1/store/write_batch.h"

namespace v1::common::storage {

// The identity under which the batch folds changes of `cls`; nothing for a
// class that is written directly. Account counters belong to the batch's
// current account (4294967295 when none is selected).
std::optional<v1::store::CounterKey> counter_identity(const v1::store::WriteBatch& batch,
                                                      const v1::store::ValueClass& cls);

// Removes the value of `cls`.
void clear(v1::store::WriteBatch& batch, v1::store::ValueClass cls);

// Adds `delta` to the counter `cls`; a folded sum saturates at the signed
// 64-bit bounds instead of wrapping.
void add(v1::store::WriteBatch& batch, v1::store::ValueClass cls, std::int64_t delta);

}  // namespace v1::common::storage
