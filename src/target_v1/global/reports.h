// The outbound DMARC and TLS reports a server is still collecting, copied
// into the version 1 store with everything the server needs to finish and
// deliver them:
//
//   'h' registry record   (kind, id)                     -> the report (TLS: without its policies)
//   'h' policy entry      FF 00 71 id:8be policy:8be      -> policy key (TLS only)
//   'n' row counters      07 id:8be row                   += count (rows of report_rows.h)
//   'g' domain index      00 kind:2 01 10 domain 00 [policyIdentifier:8be] dateRangeEnd:8be
//                                                         -> kind:2 id:8be 00 00 00 00
//   'f' delivery task     the Task DmarcReport (4) / TlsReport (5) of the report, due at deliverAt
//
// An earlier copy under the same id (from the prefetched values) is removed
// first: its record, its domain index entry, its task record and both due
// entries it may have (at its deliverAt and at the largest time), then
// every row and policy entry of the id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/report_item.h"
#include "model/result.h"
#include "platform/json/json.h"
#include "target_v1/prefetch.h"
#include "v1/store/write_batch.h"

namespace target_v1::global::reports {

inline constexpr uint16_t kDmarcKind = 33;
inline constexpr uint16_t kTlsKind = 113;

// The outcome of one report: nothing when it was written, the reason when it
// was not copied (nothing was added to the batch then), or an error (an
// earlier copy that does not decode).
using Outcome = model::Result<std::optional<std::string>>;

// The 14-byte value of a domain index entry: kind:2be id:8be 00 00 00 00.
std::vector<uint8_t> domain_index_value(uint16_t kind, uint64_t id);

// Copies one outbound DMARC report (its JSON form and id).
Outcome copy_dmarc_internal_report(v1::store::WriteBatch& batch, const prefetch::Prefetched& values,
                                   const platform::json::Json& json, uint64_t id);

// Imports one outbound TLS report. When its policy identifiers do not match
// its policies one to one, a changed warning goes to `items` and every
// policy is keyed by the hash of its key.
Outcome import_tls_report(v1::store::WriteBatch& batch, const prefetch::Prefetched& values,
                          const platform::json::Json& json, uint64_t id, std::vector<model::ReportItem>& items);

// Removes the stored report (kind, id) the prefetched values hold, with its
// domain index entry, delivery task entries, rows and policy entries; false
// when none is stored.
model::Result<bool> delete_report(v1::store::WriteBatch& batch, const prefetch::Prefetched& values, uint16_t kind,
                                  uint64_t id);

}  // namespace target_v1::global::reports
