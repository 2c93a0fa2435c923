// The one listing of the source's settings objects that every step working
// on settings uses: every object of every kind with records in the source's
// data store, read page by page under the retry policy, and the references
// of the records whose stored value does not decode. It only reads.
#pragma once

#include <cstdint>
#include <stop_token>

#include "migrate/orchestrator/retry.h"
#include "model/result.h"
#include "model/source.h"

namespace migrate::orchestrator::settings_copy {

// Kinds in the source's order, each kind's objects in ascending id order;
// `unreadable` sorted (kind name bytewise, a singleton first, then id) and
// without repeats. A page size of 0 reads pages of one object. A page whose
// last id does not pass the cursor: fatal "source registry page for {kind}
// did not advance past id {id}". Nothing partial is returned on failure.
model::Result<model::RegistryListing> list_source_objects(retry::RetryPolicy policy, model::Source& source,
                                                          uint64_t page_size, std::stop_token st = {});

}  // namespace migrate::orchestrator::settings_copy
