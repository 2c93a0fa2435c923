// The version 1 target's finalize steps: per account, the change log of the
// finalize groups renewed above both stores' counters and the quota counters
// recounted; once per run, the tenants' used-quota totals and the deletion of
// cached application bundles from an external blob store.
//
// Change-log renewal, per group of kFinalizeGroups (items / containers):
//   2 Calendar    events 9 / calendars 8     3 AddressBook  cards 11 / books 10
//   4 FileNode    file nodes 12 / none       8 notifications 13 / none
// A group without items and containers is skipped. Otherwise, with c its
// change counter (n 01 A k; below 0 read as 0) and s the source's change
// counter, the entry (A, k, new = max(c, s) + 1) lists every item id as
// updated and every container id as updated container, and the counter is
// raised to min(new, 2^63 - 1). One batch, cut into transactions past 1000
// operations or 5000000 bytes. A repeat adds one more entry per group.
//
// Application bundles: the bundle of Application n is the blob keyed by the
// SHA-256 of "TARNWICK_APP_" followed by n in decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/blob.h"
#include "model/report_item.h"
#include "model/result.h"
#include "v1/store/blob/blob_store.h"
#include "v1/store/registry/registry.h"
#include "v1/store/store.h"

namespace target_v1::finalize {

model::Result<void> renew_change_log(const v1::store::Store& store, uint32_t account_id,
                                     uint64_t source_change_counter);

// The account's used-quota counter and its four usage counters set afresh
// from its stored objects (v1/services/task_manager/maintenance.h).
model::Result<void> recount_quota(const v1::store::Store& store, uint32_t account_id);

// Sets each tenant's used-quota counter (n 05 T) to the sum of its member
// accounts' used-quota counters; one commit per tenant, ascending ids.
model::Result<void> set_tenant_quota_totals(const v1::store::Registry& registry, const v1::store::Store& store);

model::BlobHash application_bundle_key(uint64_t application_id);

// The name of an external blob store in messages; none for the data store's
// own blob table, which keeps no bundles to delete.
std::optional<std::string_view> external_blob_store_name(v1::store::BlobStore::Kind kind);

// Deletes the cached bundle of every Application object from `blobs`,
// ascending ids, answering one info item per bundle that was there.
model::Result<std::vector<model::ReportItem>> delete_application_bundles(const v1::store::Registry& registry,
                                                                         const v1::store::BlobStore& blobs);

}  // namespace target_v1::finalize
