// What the target really holds of one account's collection, read straight
// from its keys for the finalize step: every document has exactly one
// archive key (subspace 'p', A C 50 D), so their ids are the collection's
// documents. Keys only; no value is read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/result.h"
#include "model/target_types.h"
#include "v1/store/store.h"

namespace target_v1::finalize {

// The document ids, ascending, each once; both ends of the id range
// (0 and 4294967295) included.
model::Result<std::vector<uint32_t>> collect_document_ids(const v1::store::Store& store, uint32_t account_id,
                                                          uint8_t collection);

}  // namespace target_v1::finalize

namespace target_v1::finalize {

// The change-log kinds whose entries the finalize step renews: Calendar,
// AddressBook, FileNode and CalendarEventNotification.
inline constexpr std::array<uint8_t, 4> kFinalizeGroups = {2, 3, 4, 8};

// Removes the account's change-log entries of the finalize groups above
// their saved positions (from 1 for a group without one): 'l' keys
// A k id:8be with id > position. Safe to repeat.
model::Result<void> reopen_account(const v1::store::Store& store, uint32_t account_id,
                                   const model::LogPositions& positions);

}  // namespace target_v1::finalize
