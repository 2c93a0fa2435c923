// Reads of one account's stored values by key: pages of one value class of
// a collection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/result.h"
#include "v1/store/store.h"
#include "v1/store/value_class.h"

namespace source_v1::keys {

// One page of (document id, stored value) of `cls` in (account, collection):
// ids from after + 1 (0 when absent) upwards, ascending, at most
// max(limit, 1). After 2^32 - 1 the page is empty without a read.
model::Result<std::vector<std::pair<uint32_t, v1::store::Bytes>>> scan_values(const v1::store::Store& store,
                                                                              uint32_t account_id,
                                                                              uint8_t collection,
                                                                              const v1::store::ValueClass& cls,
                                                                              std::optional<uint32_t> after,
                                                                              uint32_t limit);

// Every (document id, stored value) of `cls` in (account, collection) with
// ids from `first` to `last`, both included, ascending, without a row limit.
model::Result<std::vector<std::pair<uint32_t, v1::store::Bytes>>> scan_range(const v1::store::Store& store,
                                                                             uint32_t account_id,
                                                                             uint8_t collection,
                                                                             const v1::store::ValueClass& cls,
                                                                             uint32_t first, uint32_t last);

// Reads at once, at most.
inline constexpr std::size_t kReadsInFlight = 16;

// The stored values of `cls` for the listed documents of (account,
// collection), in the order of `ids`; ids without a value are left out.
// At most kReadsInFlight reads run at once; the first failure in list order
// ends the call.
model::Result<std::vector<std::pair<uint32_t, v1::store::Bytes>>> get_values(const v1::store::Store& store,
                                                                             uint32_t account_id,
                                                                             uint8_t collection,
                                                                             const v1::store::ValueClass& cls,
                                                                             const std::vector<uint32_t>& ids);

}  // namespace source_v1::keys
