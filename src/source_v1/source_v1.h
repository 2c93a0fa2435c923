// SourceV1: the source of a rollback and of verification, a model::Source
// over a version 1 data store. It only reads the store it is given.
//
// Every operation reads through the shared store handle, so any number of
// operations run at once on one adapter. Operations whose readers are not
// built yet fail with a fatal "not yet available" error.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/source.h"
#include "source_v1/blob_access.h"
#include "source_v1/blobs.h"
#include "source_v1/change_log.h"
#include "source_v1/quota.h"
#include "v1/store/store.h"

namespace source_v1 {

class SourceV1 : public model::Source {
 public:
  // `path_map` rewrites the file-system paths the store's settings name
  // (blob store directory, key files) into paths on this host.
  explicit SourceV1(v1::store::Store store, PathMap path_map = {})
      : store_(std::move(store)), path_map_(std::move(path_map)) {}
  // With the blob store and key ring given instead of read from the settings.
  SourceV1(v1::store::Store store, v1::store::BlobStore blobs, v1::store::BlobKeyRing ring)
      : store_(std::move(store)), blobs_(std::move(blobs)), ring_(std::move(ring)) {}

  // The blob store and the key ring the settings describe (blob_access.h),
  // each built once on first use; a failed build is tried again by the
  // next call.
  model::Result<v1::store::BlobStore> open_blob_store();
  model::Result<v1::store::BlobKeyRing> blob_encryption_keys();

  const v1::store::Store& store() const { return store_; }

  // --- model::Source ------------------------------------------------------------
  model::Result<void> blob_store() override;
  // Settings objects (registry_reads.cc). Kind names carry "x:".
  // Every object of every kind with records, kinds in ascending number,
  // read in pages of `page_size`.
  model::Result<std::vector<model::RegistryObject>> registry_objects(uint64_t page_size) override;
  // The kinds with at least one record, in ascending kind number.
  model::Result<std::vector<std::string>> registry_kinds() override;
  // Up to max(page_size, 1) objects of the kind (named with or without
  // "x:") whose ids follow `after`. A name of no kind is the fatal "unknown
  // v1 registry object {name}"; a record that does not decode fails the
  // page with the account error "invalid v1 data: {kind}/{id}: {reason}",
  // so `unreadable` stays empty.
  model::Result<model::RegistryListing> registry_page(const std::string& kind, std::optional<uint64_t> after,
                                                      uint64_t page_size) override;
  // The id counters above 0 of the kinds whose ids come from a counter.
  model::Result<std::vector<model::RegistryCounter>> registry_id_counters() override;
  // One entry per Account registry object with an id below 2^32, ascending,
  // each with its account's change total (0 without change counters).
  // Totals of ids without an Account object are dropped.
  model::Result<std::vector<model::AccountEntry>> accounts() override;
  // Model rows (log_rows.h).
  model::Result<std::vector<model::LogRow>> read_log(uint32_t account_id, model::LogKind kind, uint64_t after,
                                                     uint64_t bound, uint32_t limit) override;
  model::Result<std::optional<model::CollectionChanges>> changes_since(uint32_t account_id,
                                                                       model::Collection collection,
                                                                       uint64_t after) override;
  // Pages of a collection; the cursor is the last document id, 4 bytes
  // big-endian (objects.h).
  model::Result<model::ScanPage> scan_records(uint32_t account_id, model::Collection collection,
                                              std::optional<std::vector<uint8_t>> after, uint32_t limit) override;
  model::Result<model::ReadObjects> read_objects(uint32_t account_id, model::Collection collection,
                                                 const std::vector<uint32_t>& ids) override;
  model::Result<std::optional<model::Bytes>> read_blob(const model::BlobHash& hash) override;
  model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>& hashes) override;
  // Global data: the spam_model group (spam_model.h; cursor and limit have
  // no effect); the other groups are not yet available.
  model::Result<model::GlobalPage> global_data(model::GlobalGroup group, std::optional<model::GlobalCursorBytes> cursor,
                                               uint64_t limit) override;
  // The change counter of each collection and log kind (the account
  // counter argument is not needed: the store keeps them all).
  model::Result<model::ChangeCounters> change_counters(uint32_t account_id, uint64_t account_counter) override;
  // Document id counters, the highest change counter and one UID counter
  // per mailbox (0 when it has none), in mailbox id order.
  model::Result<model::AccountCounters> account_counters(uint32_t account_id) override;

  // A v1 store has no file identity to watch: always unchanged.
  model::Result<void> check_sqlite_unchanged() override { return {}; }

  // The six principal properties of the account (pointers.h).
  model::Result<model::AccountPointers> account_pointers(uint32_t account_id) override;

  // The account's stored quota and object counters beside what its objects
  // add up to (quota.h); always answered.
  model::Result<std::optional<model::QuotaUsage>> quota_usage(uint32_t account_id) override;

  // The listed external reports (the kinds the server reaches only through
  // their index entries) with an index entry missing, tested one entry at a
  // time up to the first missing one (registry_index.cc). Objects without an
  // id, of no kind or whose value does not read are passed over; the first
  // store error ends the call.
  model::Result<std::vector<model::RegistryRef>> unindexed_registry_objects(
      std::span<const model::RegistryObject> objects) override;

  // Mailboxes are listed in pages of this many ids.
  static constexpr uint32_t kMailboxPage = 1024;

  // The change log, decoded whole (see change_log.h).
  model::Result<std::vector<ChangeLogRow>> read_changes(uint32_t account_id, model::LogKind kind, uint64_t after,
                                                        uint64_t up_to, uint64_t limit) const {
    return read_change_rows(store_, account_id, kind, after, up_to, limit);
  }
  model::Result<std::optional<uint64_t>> change_log_query(uint32_t account_id, model::LogKind kind,
                                                          uint64_t upto) override {
    return last_change_id(store_, account_id, kind, upto);
  }
  model::Result<std::vector<model::ShareNotificationRow>> share_notifications(uint32_t account_id,
                                                                             std::optional<uint64_t> after,
                                                                             uint32_t limit) override {
    return read_share_notifications(store_, account_id, after, limit);
  }

 private:
  v1::store::Store store_;
  // Empty: paths are used as stored.
  PathMap path_map_;
  std::mutex blobs_lock_;
  std::optional<v1::store::BlobStore> blobs_;
  std::mutex ring_lock_;
  std::optional<v1::store::BlobKeyRing> ring_;
};

}  // namespace source_v1
