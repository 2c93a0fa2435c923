// The interface a source adapter implements: the store a run reads from.
// The orchestrator is written once over it and exists once per direction
// (the v0.16 source for a forward run, the v1 source for a rollback and for
// verification).
//
// Every operation answers its result or a classified model::Error. One
// adapter instance serves every task of a run at once, so implementations
// must be safe to call from many threads concurrently; an adapter that opens
// its resources lazily does so under its own lock, once. Callers run the
// operations under the retry policy, so each must be safe to run again after
// a failure of any class.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/account_pointers.h"
#include "model/blob.h"
#include "model/collection.h"
#include "model/collection_changes.h"
#include "model/global.h"
#include "model/log_kind.h"
#include "model/quota_usage.h"
#include "model/result.h"
#include "model/share_notification.h"
#include "model/source_types.h"

namespace model {

class Source {
 public:
  virtual ~Source() = default;

  // Opens (once) and checks the source's blob store; success means it is
  // usable for the rest of the run. Adapters offer the typed handle through
  // their own accessors.
  virtual Result<void> blob_store() = 0;

  // Every settings object of the source once, read in pages of `page_size`.
  virtual Result<std::vector<RegistryObject>> registry_objects(uint64_t page_size) = 0;

  // The names of the kinds with at least one record in the source's data
  // store, in ascending kind number (version 1 names carry "x:").
  // Provided: a fatal "not yet available" error.
  virtual Result<std::vector<std::string>> registry_kinds() {
    return std::unexpected(Error::not_yet_available("listing the registry kinds", "source"));
  }
  // Up to max(page_size, 1) objects of `kind` (with or without "x:") whose
  // ids follow `after` (from the first without it), ascending, with the
  // records met on the way that do not decode. Provided: a fatal "not yet
  // available" error.
  virtual Result<RegistryListing> registry_page(const std::string& kind, std::optional<uint64_t> after,
                                                uint64_t page_size) {
    (void)kind;
    (void)after;
    (void)page_size;
    return std::unexpected(Error::not_yet_available("reading a registry page", "source"));
  }
  // The registry id counters above 0 of the kinds that keep one, in
  // ascending kind number. Provided: a fatal "not yet available" error.
  virtual Result<std::vector<RegistryCounter>> registry_id_counters() {
    return std::unexpected(Error::not_yet_available("reading the registry id counters", "source"));
  }

  // The keys, in input order, of the given settings objects (as this source
  // listed them) whose index entries are missing in the source's store, so
  // that the server could neither list nor find them. Provided: none, without
  // reading anything (a store that lists its settings without index entries).
  virtual Result<std::vector<RegistryRef>> unindexed_registry_objects(std::span<const RegistryObject> objects) {
    (void)objects;
    return std::vector<RegistryRef>{};
  }

  // Every account once, in the source's order. An empty list is valid.
  virtual Result<std::vector<AccountEntry>> accounts() = 0;

  // The 27 change counters of an account. Provided: every entry is the given
  // counter, without I/O.
  virtual Result<ChangeCounters> change_counters(uint32_t account_id, uint64_t account_counter);

  // Change-log rows with ids in (after, bound], ascending, at most `limit`.
  // An empty page means no further row up to the bound.
  virtual Result<std::vector<LogRow>> read_log(uint32_t account_id, LogKind kind, uint64_t after, uint64_t bound,
                                               uint32_t limit) = 0;

  // One page of a collection scan after `after` (none at the start).
  virtual Result<ScanPage> scan_records(uint32_t account_id, Collection collection,
                                        std::optional<std::vector<uint8_t>> after, uint32_t limit) = 0;

  // The given documents of a collection. Objects that cannot be decoded are
  // left out and answered as report items; objects the source no longer
  // holds are simply absent.
  virtual Result<ReadObjects> read_objects(uint32_t account_id, Collection collection,
                                           const std::vector<uint32_t>& ids) = 0;

  // The blob's bytes, or nothing when the source does not hold it.
  virtual Result<std::optional<Bytes>> read_blob(const BlobHash& hash) = 0;

  // One answer per hash, in order: whether the source holds the blob.
  // Provided: reads each blob with read_blob, one at a time; the first error
  // ends the call.
  virtual Result<std::vector<bool>> blobs_exist(const std::vector<BlobHash>& hashes);

  virtual Result<AccountCounters> account_counters(uint32_t account_id) = 0;

  // The documents of a collection the change log touched after change id
  // `after`; none when the change log no longer reaches back to `after`.
  // Provided: a fatal "not yet available" error.
  virtual Result<std::optional<CollectionChanges>> changes_since(uint32_t account_id, Collection collection,
                                                                 uint64_t after) {
    (void)account_id;
    (void)collection;
    (void)after;
    return std::unexpected(Error::not_yet_available("reading the changes of a collection", "source"));
  }

  // The greatest change id of the account's `kind` log rows that is at most
  // `upto` (inclusive), or none when there is no such row. Provided: a fatal
  // "not yet available" error.
  virtual Result<std::optional<uint64_t>> change_log_query(uint32_t account_id, LogKind kind, uint64_t upto) {
    (void)account_id;
    (void)kind;
    (void)upto;
    return std::unexpected(Error::not_yet_available("querying the last change id", "source"));
  }

  // The account's pointers, every field carried. Provided: a fatal "not yet
  // available" error (a source that keeps no account pointers answers
  // nothing carried by overriding it).
  virtual Result<AccountPointers> account_pointers(uint32_t account_id) {
    (void)account_id;
    return std::unexpected(Error::not_yet_available("reading the account pointers", "source"));
  }

  // Up to max(limit, 1) share-notification rows of the account with change
  // ids above `after` (from the first without it), ascending. Provided: a
  // fatal "not yet available" error.
  virtual Result<std::vector<ShareNotificationRow>> share_notifications(uint32_t account_id,
                                                                       std::optional<uint64_t> after,
                                                                       uint32_t limit) {
    (void)account_id;
    (void)after;
    (void)limit;
    return std::unexpected(Error::not_yet_available("reading the share notifications", "source"));
  }

  // The account's stored quota and object counters beside what its stored
  // objects add up to; none when the store keeps no such counters to check.
  // Provided: none, without I/O (a v0.16 store keeps no such counters, so the
  // quota check is skipped for it).
  virtual Result<std::optional<QuotaUsage>> quota_usage(uint32_t account_id) {
    (void)account_id;
    return std::optional<QuotaUsage>();
  }

  // One page of the group's global data after `cursor` (from the start
  // without it), at most max(limit, 1) records; the page's records are of
  // the group asked for. Provided: a fatal "not yet available" error.
  virtual Result<GlobalPage> global_data(GlobalGroup group, std::optional<GlobalCursorBytes> cursor, uint64_t limit) {
    (void)group;
    (void)cursor;
    (void)limit;
    return std::unexpected(Error::not_yet_available("reading the global data", "source"));
  }

  // Checks that the store the source reads was not changed by another
  // process since the source opened it (a v0.16 store kept in a SQLite
  // file); a change is a fatal error naming the file. Provided: a fatal "not
  // yet available" error (a source without such a file identity answers
  // success by overriding it).
  virtual Result<void> check_sqlite_unchanged() {
    return std::unexpected(Error::not_yet_available("checking that the source store is unchanged", "source"));
  }
};

}  // namespace model
