// The page bounds, cursors and budgets of the server-global listings whose
// rows are keyed by a 64-bit id: queued messages, tasks and telemetry
// (spans, then metrics). They answer the rows (id, stored value) of one
// page; decoding the values is the global-data reader's.
//
//   queued message  'e'  id:u64be                 (8 bytes)
//   task            'f'  00*8 id:u64be            (16 bytes; only a zero
//                                                   leading word is listed)
//   span            'o'  id:u64be                 (8 bytes)
//   metric          'x'  id:u64be                 (8 bytes)
//   id cursor       := id:u64be (the last row of the previous page)
//   global cursor   := model::GlobalCursor, stage 0 spans (DMARC reports),
//                      stage 1 metrics (TLS reports)
//
// Rows whose keys have another length are skipped. Whether more rows may
// follow is judged by the rows a scan visited, not the rows it kept: a scan
// that met its limit is followed by another after the last key it saw, so
// malformed keys never end a listing early.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/global.h"
#include "model/global_cursor.h"
#include "model/report_item.h"
#include "model/result.h"
#include "platform/json/json.h"
#include "v016/store/bytes.h"
#include "v016/store/store.h"

namespace source_v016 {

using GlobalRow = std::pair<uint64_t, v016::store::Bytes>;

struct GlobalRows {
  std::vector<GlobalRow> rows;
  // The next page's cursor; none when the listing is complete.
  std::optional<v016::store::Bytes> next;
};

// Queued messages and tasks: up to max(page_size, 1) rows after the id
// cursor. A cursor of another length than 8: fatal "invalid global cursor";
// the cursor FF*8 gives an empty page without a scan.
model::Result<GlobalRows> queued_message_rows(const v016::store::Store& store,
                                              const std::optional<v016::store::Bytes>& cursor, uint64_t page_size);
model::Result<GlobalRows> task_rows(const v016::store::Store& store, const std::optional<v016::store::Bytes>& cursor,
                                    uint64_t page_size);

struct TelemetryRows {
  std::vector<GlobalRow> spans;
  std::vector<GlobalRow> metrics;
  std::optional<v016::store::Bytes> next;
  // On the last page: subspace 0 and each position moved back by its window
  // (spans 0x2932E0000000, metrics 0x124F8000000; smaller ones dropped).
  std::optional<v016::store::Bytes> resume;
};

model::Result<TelemetryRows> telemetry_rows(const v016::store::Store& spans, const v016::store::Store& metrics,
                                            const std::optional<v016::store::Bytes>& cursor, uint64_t page_size);

}  // namespace source_v016

namespace source_v016 {

struct ReportRows {
  std::vector<model::ReportRecord> records;
  // "undecodable v0.16 {kind}, not migrated" (warning, skipped) per object
  // that did not decode.
  std::vector<model::ReportItem> items;
  std::optional<v016::store::Bytes> next;
  std::optional<v016::store::Bytes> resume;
};

// One page of the pending DMARC reports (part 0), then the TLS reports
// (part 1), with the global cursor; the records of a page number at most
// max(page_size, 1), report items not counted. The resume cursor keeps the
// positions as they stand.
model::Result<ReportRows> pending_report_rows(const v016::store::Store& store,
                                              const std::optional<v016::store::Bytes>& cursor, uint64_t page_size);

}  // namespace source_v016
