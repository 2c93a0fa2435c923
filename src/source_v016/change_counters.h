// The change counter of each account, as the account listing reads it.
//
//   change counter  'n'  account:u32be   (a signed 64-bit counter)
//
// On every back end but RocksDB the listing's scan of subspace 'n' reads
// keys only, and each account's counter costs a point read of its own: the
// reads run as tasks, at most `kCounterReadsInFlight` at a time. A RocksDB
// scan hands on the values, so the counters come from the scan itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/result.h"
#include "v016/store/store.h"

namespace source_v016 {

inline constexpr std::size_t kCounterReadsInFlight = 32;

// The account's change counter; a stored value of 0 or below reads as 0.
model::Result<uint64_t> account_change_counter(const v016::store::Store& store, uint32_t account_id);

// What one counter task hands back: the account's position in the listing
// and the read's result.
struct ChangeCounterOutput {
  uint64_t position = 0;
  model::Result<uint64_t> counter;
};

// The body of one counter task: reads the counter on its own copy of the
// store handle. A failed read travels in the output, beside the position.
ChangeCounterOutput change_counter_task(v016::store::Store store, uint64_t position, uint32_t account_id);

// (account id, change counter) of every 4-byte key of subspace 'n', in key
// order, with the counters read as described above. A RocksDB value shorter
// than eight bytes fails with the fatal "invalid change counter value"; a
// failed read ends the listing with its error, and a counter task that
// panicked or was cancelled with a transient error carrying the task's text.
model::Result<std::vector<std::pair<uint32_t, uint64_t>>> account_change_counters(const v016::store::Store& store);

}  // namespace source_v016
