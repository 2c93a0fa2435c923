// IndexBuilder: turns the index items of a version 0.16 object into
// operations of a write batch: all items of a new object, the removal of
// all items of a deleted one, and for a changed object only what differs
// between the two item sequences (paired by position). It never reads the
// store; every operation is relative to the batch's current account,
// collection and document, which the caller selects first.
//
//   share notification value (29 bytes) :=
//     owner:u32be document:u32be collection:u8 (14 when none) changed_by:u32be
//     old rights:u64be new rights:u64be
//   notification id := ms since 2021-09-22T03:06:40Z << 21
//                       | (sequence & 0xFFF) << 9 | node (9 bits)
//
// REQUIRES: the items of `current` and `changed` come from one object kind
// (same kinds in the same order).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v016/common/storage/index/index_item.h"
#include "v016/store/write_batch.h"

namespace v016::common::storage::index {

class IndexBuilder {
 public:
  std::optional<uint32_t> tenant;
  uint32_t changed_by = 0;  // written into every share notification
  std::optional<std::vector<IndexItem>> current;
  std::optional<std::vector<IndexItem>> changed;

  // Appends the operations of the object. Fails only for a search-index
  // item without a current account and document; the items before it stay
  // applied.
  // REQUIRES: `current` or `changed` is present.
  v016::store::Result<void> build(v016::store::WriteBatch& batch) &&;

  // What `item` contributes (`set`) or what removes its contribution. A
  // SearchIndex item schedules an indexing task (schedule_indexing_task).
  static v016::store::Result<void> apply_item(v016::store::WriteBatch& batch, const IndexItem& item,
                                              uint32_t changed_by, std::optional<uint32_t> tenant, bool set);
};

// Schedules a search-indexing task of the batch's current account and
// document: a registry Task, IndexDocument when `set` else UnindexDocument,
// of document type `index` (0 e-mail, 1 calendar, 2 contacts, 3 file),
// pending, created and due now (whole seconds, 0 before the epoch), under a
// new time-ordered id. With `at` (seconds since the epoch) the task is
// created and due then, and its id is the time-ordered id of that second
// with sequence 0 (a writer that gives each task its own second gets
// repeatable, distinct ids). "store.unexpected-error" without a current
// account or document, or for another type.
v016::store::Result<void> schedule_indexing_task(v016::store::WriteBatch& batch, uint8_t index, bool set,
                                                 std::optional<uint64_t> at = std::nullopt);

// The 64-bit time-ordered id of share notifications and scheduled tasks (0 before the epoch of
// the ids). The node number is process-wide, 1 until set (at most 511).
uint64_t share_notification_id();
void set_share_notification_node(uint16_t node);

}  // namespace v016::common::storage::index
