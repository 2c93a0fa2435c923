// What the in-order chunk writers of the back ends share while they apply a
// chunk's operations: the selectors in force (account, collection and
// document of the value operations, and the change id that change-log
// entries take) and the change-log entry each OpLog writes.
#pragma once

#include <cstdint>
#include <optional>

#include "v1/store/assigned_ids.h"
#include "v1/store/backend.h"
#include "v1/store/bytes.h"
#include "v1/store/operation.h"

namespace v1::store {

struct ChunkSelectors {
  uint32_t account = 0xFFFFFFFF;
  uint8_t collection = 0xFF;
  uint8_t change_group = 10;  // the change-log collection of `collection`
  uint32_t document = 0xFFFFFFFF;

  // When `op` is a selector, applies it and returns true; for any other
  // operation returns false and changes nothing. A new account or
  // collection refreshes `ids.change_id`: the chunk's own change id, else
  // (when the chunk asked for change ids) the one drawn for the account and
  // change group. A document slot that was not assigned fails with
  // "store.unexpected-error".
  Result<bool> select(const Operation& op, const BatchChunk& chunk, AssignedIds& ids);
};

// The final bytes of a value payload (`op` holds OpSet, OpSetPatched or
// OpSetAtCommit): set bytes as they are, patched bytes with their
// placeholders resolved, a commit-time value serialized now (its reported
// number, when present, becomes `ids.reported`). Nothing for any other op.
Result<std::optional<Bytes>> materialize(const ValueOp& op, AssignedIds& ids);

// A change-log entry (subspace 'l', key without the letter).
struct LogEntry {
  Bytes key;
  Bytes value;
};

// The entry `log` writes for `account`, under the change id drawn for its
// change collection (0 when none was drawn); a change set is encoded now
// that the ids are known.
LogEntry log_entry(const OpLog& log, uint32_t account, const AssignedIds& ids);

}  // namespace v1::store
