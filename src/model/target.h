// The interface a target adapter implements: the store a run writes into
// (the v1 target for a forward run, the v0.16 target for a rollback).
//
// Every operation answers its result or a classified model::Error; one
// adapter instance serves every task of a run at once (thread-safe), and
// every operation is safe to run again after a failure of any class, since
// callers run them under the retry policy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/account_pointers.h"
#include "model/blob.h"
#include "model/collection.h"
#include "model/global.h"
#include "model/kept_blobs.h"
#include "model/log_kind.h"
#include "model/report_item.h"
#include "model/result.h"
#include "model/share_notification.h"
#include "model/source_types.h"
#include "model/target_types.h"
#include "model/category.h"

namespace model {

using ClaimGeneration = std::array<uint8_t, 16>;

class Target {
 public:
  virtual ~Target() = default;

  virtual Result<TargetState> inspect() = 0;
  // Writes the schema version and the claim identity; afterwards inspect()
  // answers Initialized. A retry completes a half-done earlier attempt.
  virtual Result<void> prepare() = 0;
  // True exactly when the target was opened with a claim identity and the
  // stored claim is that identity.
  virtual Result<bool> holds_own_claim() = 0;
  virtual Result<std::optional<ClaimGeneration>> claim_generation() = 0;
  // Compare-and-swap: true when the stored generation is now `desired`,
  // false when another value is stored; a transient error when the outcome
  // cannot be known.
  virtual Result<bool> swap_claim_generation(std::optional<ClaimGeneration> expected,
                                             ClaimGeneration desired) = 0;

  // Per reference, in order, the object's current JSON form or nothing.
  virtual Result<std::vector<std::optional<platform::json::Json>>> read_registry(
      const std::vector<RegistryRef>& refs) = 0;
  // Writes every object under its id; one that cannot be written is answered
  // as a report item of severity error naming it.
  virtual Result<std::vector<ReportItem>> write_registry(const std::vector<RegistryObject>& objects) = 0;

  // Deletes the settings objects (and what the target indexes from them)
  // and commits; a deletion the target refuses is a fatal "cannot delete
  // {key}: {reason}". Provided: a fatal "not yet available" error.
  virtual Result<void> delete_registry(const std::vector<RegistryRef>& refs) {
    (void)refs;
    return std::unexpected(Error::not_yet_available("deleting settings objects", "target"));
  }
  // Raises each kind's registry id counter to at least the given value
  // (capped at the largest signed 64-bit number) and commits; never lowers
  // one. Provided: a fatal "not yet available" error.
  virtual Result<void> raise_registry_id_counters(const std::vector<RegistryCounter>& counters) {
    (void)counters;
    return std::unexpected(Error::not_yet_available("raising the registry id counters", "target"));
  }

  // Builds the target version's server settings; account data and blobs can
  // be written only afterwards.
  virtual Result<void> start_server_stage() = 0;

  // Converts every object of the batch into the target's form and writes
  // it, committed before the answer; e-mail messages and Sieve script texts
  // are taken from `kept` by hash where they were kept (a target that needs
  // none ignores it). Write mode 0: objects new to the target; 1 or 2:
  // objects that may be stored already, rewritten. Answers the conversion's
  // report items; a transaction the store refuses as too large is the error
  // class "batch too large".
  virtual Result<std::vector<ReportItem>> write_objects(uint32_t account_id, const ObjectBatch& batch,
                                                        const KeptBlobs& kept, uint8_t write_mode) = 0;
  // The largest byte size of one transaction of the target's store, when it
  // has one; callers that size write chunks take the smaller of it and the
  // run's batch byte limit. Provided: none.
  virtual std::optional<uint64_t> transaction_byte_limit() const { return std::nullopt; }
  // The ids among `ids` (ascending, no repeats) that the target holds,
  // ascending. Writes nothing.
  virtual Result<std::vector<uint32_t>> present_ids(uint32_t account_id, Collection collection,
                                                    const std::vector<uint32_t>& ids) = 0;

  // Writes every carried field of the account's pointers in one write (a
  // value is stored, none removes it); answers report items for data the
  // target cannot hold unchanged. Provided: a fatal "not yet available" error.
  virtual Result<std::vector<ReportItem>> write_pointers(uint32_t account_id, const AccountPointers& pointers) {
    (void)account_id;
    (void)pointers;
    return std::unexpected(Error::not_yet_available("writing account pointers", "target"));
  }

  // Writes the rows, values unchanged, under their share-notification keys.
  // Provided: a fatal "not yet available" error.
  virtual Result<void> write_share_notifications(uint32_t account_id, const std::vector<ShareNotificationRow>& rows) {
    (void)account_id;
    (void)rows;
    return std::unexpected(Error::not_yet_available("writing share notifications", "target"));
  }
  // Deletes the account's share-notification rows whose change id is not in
  // `keep` (ascending). Provided: keeps every row, for a target that holds
  // none.
  virtual Result<void> retain_share_notifications(uint32_t account_id, const std::vector<uint64_t>& keep) {
    (void)account_id;
    (void)keep;
    return {};
  }

  // Removes the stored objects with these document ids from the account's
  // collection; ids without a stored object are skipped. Provided: a fatal
  // "not yet available" error.
  virtual Result<void> delete_objects(uint32_t account_id, Collection collection, const std::vector<uint32_t>& ids) {
    (void)account_id;
    (void)collection;
    (void)ids;
    return std::unexpected(Error::not_yet_available("deleting objects", "target"));
  }

  // Deletes every datum of the account the target holds; repeating it after
  // a partial run completes the deletion.
  virtual Result<void> wipe_account(uint32_t account_id) = 0;
  // Account data outside the target's own store. Provided: none.
  virtual Result<std::vector<SharedDeletion>> shared_deletions(uint32_t account_id);

  // One transaction per chunk of rows.
  virtual Result<void> apply_log_entries(uint32_t account_id, LogKind kind, const std::vector<LogRow>& rows) = 0;

  // One flag per hash, in order: true when stored and committed.
  virtual Result<std::vector<bool>> blobs_exist(const std::vector<BlobHash>& hashes) = 0;
  virtual Result<void> write_blob(const BlobHash& hash, const Bytes& bytes) = 0;

  virtual Result<std::vector<ReportItem>> finalize_account(uint32_t account_id, const AccountCounters& counters) = 0;
  virtual Result<void> reopen_account(uint32_t account_id, const LogPositions& positions) = 0;
  // Raises every counter of the account (change counter, document id
  // counters, mailbox UID counters) to at least the value in `counters`;
  // never lowers one, and writes nothing when none needs raising. Provided:
  // a fatal "not yet available" error (a target that keeps no counters of
  // its own says so by overriding it).
  virtual Result<void> raise_counters(uint32_t account_id, const AccountCounters& counters) {
    (void)account_id;
    (void)counters;
    return std::unexpected(Error::not_yet_available("raising the account counters", "target"));
  }
  // Writes the records of one page of global data and answers an item per
  // record it did not store. Provided: a fatal "not yet available" error.
  virtual Result<std::vector<ReportItem>> write_global(const GlobalRecords& records) {
    (void)records;
    return std::unexpected(Error::not_yet_available("writing global data", "target"));
  }
  // Deletes these global records where the target holds them; answers items
  // for what it could not delete. Provided: a fatal "not yet available" error.
  virtual Result<std::vector<ReportItem>> delete_global(const std::vector<GlobalRecordKey>& keys) {
    (void)keys;
    return std::unexpected(Error::not_yet_available("deleting global data", "target"));
  }
  // Applies the spam model plan (at most one entry per kind, Classifier
  // first) to the target's blob store; a kind the target did not store is
  // answered with an item of category skipped naming it. Provided: a fatal
  // "not yet available" error.
  virtual Result<std::vector<ReportItem>> write_spam_model(const std::vector<SpamModelUpdate>& plan) {
    (void)plan;
    return std::unexpected(Error::not_yet_available("writing the spam model", "target"));
  }

  // Tenant quota totals (v1) and cached application bundles.
  virtual Result<std::vector<ReportItem>> finalize(model::CategorySet categories) = 0;
};

}  // namespace model
