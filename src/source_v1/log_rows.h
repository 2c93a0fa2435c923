// The change log of a v1 store in the model's form: log rows for the replay
// and, folded per collection, the documents changed after a change id.
#pragma once

#include <cstdint>
#include <optional>

#include "model/collection.h"
#include "model/collection_changes.h"
#include "model/result.h"
#include "model/source_types.h"
#include "source_v1/change_log.h"
#include "v1/store/store.h"

namespace source_v1 {

// One decoded row as a model row. The changed containers join the updated
// containers; an empty row changes nothing. Vanished pairs become deleted
// items, each (first << 32) | second; vanished names keep their order.
model::LogRow model_log_row(ChangeLogRow row);

// The documents of `collection` that the rows after change id `after`
// inserted, updated and deleted (each with the first and last kind of change
// it saw): a document first inserted counts as inserted unless it was
// deleted at last. None when an empty row is met (the log does not reach
// back far enough to tell). thread, pushSubscription and principal have no
// log and give empty lists.
model::Result<std::optional<model::CollectionChanges>> collection_changes(const v1::store::Store& store,
                                                                          uint32_t account_id,
                                                                          model::Collection collection,
                                                                          uint64_t after);

}  // namespace source_v1
