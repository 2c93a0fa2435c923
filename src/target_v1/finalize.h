// What the target really holds of one account's collection, read straight
// from its keys for the finalize step: every document has exactly one
// archive key (subspace 'p', A C 50 D), so their ids are the collection's
// documents. Keys only; no value is read.
#pragma once

#include <cstdint>
#include <vector>

#include "model/result.h"
#include "v1/store/store.h"

namespace target_v1::finalize {

// The document ids, ascending, each once; both ends of the id range
// (0 and 4294967295) included.
model::Result<std::vector<uint32_t>> collect_document_ids(const v1::store::Store& store, uint32_t account_id,
                                                          uint8_t collection);

}  // namespace target_v1::finalize
