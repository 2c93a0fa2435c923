// Raising counters of the version 1 target: a counter is read, and when it
// is below the wanted value the difference is added in the caller's batch.
// A counter never goes down, and one already high enough costs a read only.
//
//   change counter of change kind k   n: 01 A k        (A, 0, 0)
//   document id counter of c          n: 00 A c        (A, c, 0)
//   UID counter of mailbox m          n: 04 A m        (A, 1, m)
#pragma once

#include <cstdint>

#include "model/result.h"
#include "model/source_types.h"
#include "v1/store/store.h"

namespace target_v1::counters {

// Reads the counter of `key` and, when `wanted` is greater (signed), adds the
// difference to it in `batch` after selecting the key's account (when the
// batch's differs), collection (likewise) and document. Answers the value read.
model::Result<int64_t> raise_counter(const v1::store::Store& store, v1::store::WriteBatch& batch,
                                     const v1::store::ValueKey& key, int64_t wanted);

// Raises the account's change counters of the kinds 0 and 2 to 9 (never
// kind 1), its document id counters and its mailbox UID counters to at least
// `counters`, committing one batch when anything needed raising.
model::Result<void> raise_counters(const v1::store::Store& store, uint32_t account_id,
                                   const model::AccountCounters& counters);

}  // namespace target_v1::counters
