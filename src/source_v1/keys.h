// Reads of one account's stored values by key: pages of one value class of
// a collection.
#pragma once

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

}  // namespace source_v1::keys
