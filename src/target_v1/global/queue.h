// The queued messages of the global data copy, stored the way the version 1
// queue keeps them (subspaces of v1/store/value_class.h):
//
//   'e' message        id:8be                          -> sealed archive (queued_message.h)
//   'q' event          queue_name:8 due:8be id:8be     -> empty, one per queue with a pending recipient
//   'q' tenant entry   FF{8} tenant:8be id:8be         -> empty, one per tenant (ascending)
//   'n' quota counters 08|09 key:16be                  += 1 (count) | += size (size)
//   'k' blob links     (hash, id) -> LEB128 size;  (hash) -> empty
//
// A message copied again replaces the earlier copy in the same batch: the
// earlier copy's events, tenant entries, quota shares and blob links go
// first.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/report_item.h"
#include "model/result.h"
#include "target_v1/global/batch.h"
#include "target_v1/prefetch.h"
#include "v1/smtp/queue/queued_message.h"
#include "v1/store/store.h"

namespace v1::common {
struct Server;
}

namespace target_v1::global::queue {

// One message to copy: its queue id and its content (the tenant list,
// `extra_events`, is replaced by the writer).
struct QueuedRecord {
  uint64_t id = 0;
  v1::smtp::queue::QueuedMessage message;
};

// The tenants of a message by the queue's rule: the sender's domain (after
// the return path's first '@'; not for a message flagged unauthenticated,
// bits 0x02 and 0x04), then every recipient's (after its last '@'), each
// looked up unless it equals the domain looked up just before. A failed
// lookup contributes nothing. Sorted ascending, without repeats.
std::vector<uint32_t> resolve_tenants(const v1::common::Server& server, const v1::smtp::queue::QueuedMessage& message);

// Appends the removal of a stored copy's entries: its events, its tenant
// entries, its quota shares (count -1, size -min(size + referenced blob
// sizes, 2^63 - 1)), the links of its referenced blobs and last the link of
// its own blob.
void remove_stored_message(v1::store::WriteBatch& batch, uint64_t id, const v1::smtp::queue::QueuedMessage& stored);

// Adds `amount` to a queue quota counter (adds to one key merge in a batch).
void add_to_counter(v1::store::WriteBatch& batch, const v1::smtp::queue::QuotaEntry& entry, int64_t amount);

// Writes the messages in one batch (the last of repeated ids wins); a
// message that cannot be serialized becomes the issue "cannot serialize the
// v1 queued message: {}" and is left out. `server` is the started stage's
// server; without one the call fails with "the v1 server stage has not been
// started".
model::Result<std::vector<model::ReportItem>> write_queued_messages(const v1::store::Store& store,
                                                                    const v1::common::Server* server,
                                                                    std::optional<uint64_t> byte_limit,
                                                                    std::vector<QueuedRecord> records);

}  // namespace target_v1::global::queue
