// The removal of one stored groupware object (collections 8 to 13) from the
// account's write batch; committing and cutting the batch between objects
// is the caller's. Per collection, after opening the stored record:
//
//   containers (8, 10, 12)  stored metadata released; selectors; assertion on
//                           field 50; index items removed; field 50 cleared;
//                           metadata cleared; file nodes a vanished entry
//                           (sync collection 254); commit point when large
//   events (9)              alarm tasks withdrawn when the record had alarms
//                           (flag 0x20); metadata released; selectors;
//                           assertion; items removed; fields 50 and 1 cleared;
//                           metadata cleared; no commit point
//   cards (11)              field 2 read; metadata released; selectors; the
//                           stored card opened; assertion; items removed;
//                           fields 50 and 2 cleared; metadata cleared; commit
//                           point when large
//   notifications (13)      selectors; assertion; items removed; fields 50
//                           and 1 cleared; commit point when large
// Any other collection adds nothing.
#pragma once

#include <cstdint>

#include "model/collection.h"
#include "model/result.h"
#include "target_v1/write_context.h"
#include "v1/store/archive.h"
#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace target_v1::groupware {

// `stored` is the record read under field 50 of the document. (The
// writers' entry calls it through delete_object of write_context.h.)
model::Result<void> append_object_removal(const v1::store::Store& store, const writer::Principal& principal,
                                          v1::store::WriteBatch& batch, uint32_t account_id,
                                          uint32_t document_id, model::Collection collection,
                                          v1::store::Archive stored);

// The metadata bits of a stored record's flags (bit 0 and bit 1: the object
// has a metadata container); exposed for tests.
uint8_t container_metadata_bits(model::Collection collection, uint16_t flags);

}  // namespace target_v1::groupware
