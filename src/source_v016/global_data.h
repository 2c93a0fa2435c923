// The global data of a version 0.16 store, one group at a time in pages:
//
//   queue      subspace 'e', queued messages (global_queue.h), id cursor
//   reports    pending DMARC, then TLS reports (registry objects), global
//              cursor
//   tasks      subspace 'f', registry Task objects, id cursor
//   spam_model the two blobs of global_spam.h, read whole on every call
//   telemetry  subspace 'o' spans, then subspace 'x' metrics (registry Trace
//              and Metric objects, global_telemetry.h), from the telemetry
//              stores when defined, else from the data store; global cursor
//
// The cursors and page bounds are those of global_rows.h; a page holds at
// most max(limit, 1) records and items together. A stored record that does
// not decode becomes a report item (category skipped; severity error for
// the queue and the tasks, warning for the others) and reading goes on.
// Nothing is written to the store.
#pragma once

#include <cstdint>
#include <optional>

#include "model/global.h"
#include "model/result.h"
#include "source_v016/global_telemetry.h"
#include "v016/store/blob/blob_store.h"
#include "v016/store/store.h"

namespace source_v016 {

struct GlobalHandles {
  v016::store::Store data;
  v016::store::blob::BlobStore blobs;
  // None: spans and metrics are read from the data store.
  TelemetryStores* telemetry = nullptr;
};

model::Result<model::GlobalPage> read_global_data(const GlobalHandles& handles, model::GlobalGroup group,
                                                  const std::optional<model::GlobalCursorBytes>& cursor,
                                                  uint64_t limit);

}  // namespace source_v016
