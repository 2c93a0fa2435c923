// WriteBatch: the in-memory builder of every change to a version 1 store.
// Writers append operations; `Store::commit` (store.h) runs the batch chunk
// by chunk, one back-end transaction per chunk, and returns the ids it
// assigned. Besides the operation list the batch keeps what the commit needs
// to finish the work: pending counter updates folded per key, requests for
// new document ids, the (account, collection) pairs that need a change id,
// the change sets that become change-log entries, and the commit points.
//
// REQUIRES: one writer builds a batch; it is committed once and dropped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "v1/store/change_set.h"
#include "v1/store/operation.h"
#include "v1/store/scheduled_task.h"
#include "v1/store/store_error.h"

namespace v1::store {

struct ShareNotificationRecord;

// The key of a counter whose updates a batch folds before writing them.
struct CounterKey {
  enum class Kind : uint8_t { Account, Queue, Tenant };
  Kind kind = Kind::Account;
  uint32_t id = 0;                      // account or tenant id
  std::optional<uint8_t> usage_kind;    // Account: UsageByKind when present, else QuotaUsed
  bool queue_size = false;              // Queue: QuotaSize, else QuotaCount
  std::array<uint8_t, 16> queue_key{};  // Queue

  static CounterKey account(uint32_t account_id, std::optional<uint8_t> kind = std::nullopt) {
    return {Kind::Account, account_id, kind, false, {}};
  }
  static CounterKey tenant(uint32_t tenant_id) { return {Kind::Tenant, tenant_id, std::nullopt, false, {}}; }
  static CounterKey queue(bool size, const std::array<uint8_t, 16>& key) {
    return {Kind::Queue, 0, std::nullopt, size, key};
  }
  // The value class of the counter (the account comes from the selector).
  ValueClass value_class() const;
  // The key as written in subspace 'n'.
  Bytes bytes() const;
  friend bool operator==(const CounterKey&, const CounterKey&) = default;
};

struct PendingCounter {
  CounterKey key;
  int64_t delta = 0;
  bool clear = false;
  bool limited = false;
  int64_t limit = 0;
};

// A counter increment that must respect a limit; checked by the commit.
struct QuotaUpdate {
  int64_t amount = 0;
  int64_t limit = 0;
  CounterKey key;
};

// A request for `count` new ids: kind 0 document ids of an account's
// collection, kind 1 ids scoped to one document.
struct IdRequest {
  uint8_t kind = 0;
  uint32_t account_id = 0;
  uint8_t collection = 0;
  uint32_t document_id = 0;
  uint32_t slot = 0;
  uint32_t count = 0;
  friend bool operator==(const IdRequest&, const IdRequest&) = default;
};

// An (account, change-log collection) pair that needs a change id.
struct ChangeIdRequest {
  uint32_t account_id = 0;
  uint8_t collection = 0;
  friend bool operator==(const ChangeIdRequest&, const ChangeIdRequest&) = default;
};

struct CommitPoint {
  std::size_t ops = 0;
  std::size_t id_requests = 0;
  std::size_t changed = 0;
  std::size_t limited = 0;
};

// What storing one account object changes (WriteBatch::write_object).
struct ObjectWrite {
  // The object is removed.
  struct Delete {
    friend bool operator==(const Delete&, const Delete&) = default;
  };
  // Absent (nothing to do), Delete, or the object's serialized bytes.
  std::variant<std::monostate, Delete, Bytes> value;
  // 1 when the account's tenant quota moves too.
  uint32_t tenant_flag = 0;
  uint32_t tenant_id = 0;
  // The stored value the caller read, if any: its size and check value.
  bool previous_present = false;
  uint32_t previous_size = 0;
  uint32_t previous_check = 0;
  // 0, 1 or 2: an item change whose parent is a known id (0), an id slot
  // assigned at commit (1) or none (2); 3: a container change; any other
  // value: no change-log entry.
  uint32_t change_kind = 0xFFFFFFFF;
  uint32_t parent_id = 0;
  uint32_t account_id = 0;
  uint8_t collection = 0;
};

// The change-log collection of an object collection: 0, 1 -> 0; 2 -> 1;
// 3 -> 5; 4 -> 6; 5 -> 7; 6, 7 -> 10; 8, 9 -> 2; 10, 11 -> 3; 12 -> 4;
// 13 -> 8; above 13 -> 10.
uint8_t object_sync_collection(uint8_t collection);

class WriteBatch {
 public:
  static constexpr std::size_t kLargeBytes = 5'000'000;
  static constexpr std::size_t kLargeOps = 1000;

  WriteBatch();

  // --- selectors -------------------------------------------------------------------
  WriteBatch& with_account_id(uint32_t account_id);
  WriteBatch& with_collection(uint8_t collection);
  WriteBatch& with_document(uint32_t document_id);
  // Asks the commit for `count` new document ids of the current account and
  // collection and selects the first as the current document; returns its slot.
  uint32_t with_new_documents(uint32_t count = 1);
  // Asks the commit for `count` new ids scoped to the current (literal)
  // document; returns the first slot. Does not change the selection.
  uint32_t request_document_scoped_ids(uint32_t count);

  // --- values ----------------------------------------------------------------------
  WriteBatch& set(ValueClass cls, Bytes value);
  WriteBatch& push_value(ValueClass cls, ValueOp op, std::size_t size_estimate);
  WriteBatch& assert_value(ValueClass cls, AssertValue assertion);
  WriteBatch& clear(ValueClass cls);
  // An add-and-get of 1 (the commit reports the new value).
  WriteBatch& add_one(ValueClass cls);
  WriteBatch& set_bytes(ValueClass cls, Bytes value) { return set(std::move(cls), std::move(value)); }
  // Stores an archived object's payload under field 50 of the current
  // document: `payload check 0xA0`, or with `with_number`
  // `payload check 00*8 0xE0` whose eight bytes the commit fills with the
  // change id. Records the check value as `last_check`.
  WriteBatch& set_archived(Bytes payload, bool with_number);
  void emit_pending_for_key(const ValueClass& cls, bool keep);
  // The pending entry of `key`, inserted as zero when missing.
  PendingCounter& counter(const CounterKey& key);
  WriteBatch& index(uint8_t field, Bytes value, bool set);
  WriteBatch& clear_grant(uint32_t grantee);
  // Sets the access grant of `grantee` on the current document to `rights`
  // (8 bytes big-endian); counted as 20 bytes.
  WriteBatch& set_grant(uint32_t grantee, uint64_t rights);
  // Grows the byte and operation counts by work the caller keeps in the
  // batch's own state (a pending counter change) rather than as an operation.
  void count(std::size_t bytes, std::size_t ops);
  // Adds `amount` to a counter. The queue quota counters, the account's used
  // quota and per-kind usage (under the current account, 0xFFFFFFFF when
  // none) and a tenant's used quota fold into one pending sum per counter
  // (saturating), counted once while the sum is not 0; every other class
  // gets an add operation per call.
  WriteBatch& add(ValueClass cls, int64_t amount);

  // --- objects -------------------------------------------------------------------------
  // Everything storing one account object needs: the value under property
  // field 50 of (account, collection, document) sealed with a compression
  // threshold of 1024 bytes, an assertion that the stored value is still
  // the one read (or that none is stored), the used-quota counters moved by
  // the change in size, and the object's entry in the account's change set.
  // Nothing happens for an absent value or for deleting an object that was
  // not stored. The selected account, collection and document are the ones
  // selected before the call (when they were set). Fails only when the value
  // cannot be sealed; the batch is then unchanged.
  Result<void> write_object(const ObjectWrite& write, uint32_t document_id);

  // --- share notifications --------------------------------------------------------------
  // Marks `grantee` as having a share notification of `change_id` (its
  // latest) and stores `record` under the grantee's notification key; an
  // assigned document id is written into the record at commit.
  void push_share_notification(uint64_t change_id, uint32_t grantee, const ShareNotificationRecord& record);
  // Per grantee, in order of first notification: the latest change id.
  const std::vector<std::pair<uint32_t, uint64_t>>& share_notification_marks() const { return share_marks_; }
  WriteBatch& delete_range(uint8_t subspace, Bytes from, Bytes to);

  // --- internal-report index entries --------------------------------------------------
  struct TextCount {
    std::size_t begin = 0;
    std::size_t end = 0;
    uint64_t count = 0;
  };
  WriteBatch& push_indexed_entries(uint64_t owner_id, uint8_t kind,
                                   const std::vector<std::pair<uint64_t, Bytes>>& entries, std::string_view text,
                                   const std::vector<TextCount>& counts);
  WriteBatch& clear_indexed_entries(uint64_t owner_id, uint8_t kind);

  // --- change log --------------------------------------------------------------------
  void log_insert_document(uint8_t collection);
  void log_update_document(uint8_t collection);
  void log_delete_document(uint8_t collection);
  void log_id(uint8_t collection, DocumentRef document);
  void log_insert(uint8_t collection, std::optional<DocumentRef> second);
  void log_update(uint8_t collection, std::optional<DocumentRef> second);
  void log_delete(uint8_t collection, std::optional<DocumentRef> second);
  // Appends a value to the named list of `kind` of the current account.
  void push_log_value(uint8_t kind, std::optional<Bytes> value);
  // The change set of a container of the current account.
  ChangeSet& container_changes(uint32_t container_id, uint8_t collection);
  bool discard_changes = false;

  // The current document selector; "store.unexpected-error" when none.
  Result<DocumentRef> current_document() const;

  // --- tasks ---------------------------------------------------------------------------
  // Queues `task` under `id` (resolved against the key's account and
  // document): its record, then its due-time entry; a dated task sets bit
  // (kind % 32) of `task_kinds`. `document` says whether the record gets a
  // document id now, at commit from an id slot, or is stored as it is.
  // A non-document task with WithDocument is a programming error (abort).
  WriteBatch& schedule_task(TaskId id, std::unique_ptr<SchedulableTask> task, TaskDocument document);

  // --- chunks ------------------------------------------------------------------------
  bool is_large() const { return bytes_ > kLargeBytes || op_count_ > kLargeOps; }
  void commit_point();
  void serialize_changes();
  void emit_pending();
  void sort_pending();

  // --- state read by the commit and by tests ---------------------------------------------
  const std::vector<Operation>& ops() const { return ops_; }
  const std::vector<IdRequest>& id_requests() const { return id_requests_; }
  const std::vector<ChangeIdRequest>& changed() const { return changed_; }
  const std::vector<QuotaUpdate>& limited() const { return limited_; }
  const std::vector<PendingCounter>& pending() const { return pending_; }
  std::vector<CommitPoint> take_commit_points() { return std::exchange(commit_points_, {}); }
  const std::vector<CommitPoint>& commit_points() const { return commit_points_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t op_count() const { return op_count_; }
  std::optional<uint32_t> account() const { return account_; }
  uint8_t collection() const { return collection_; }
  std::optional<DocumentRef> document() const { return document_; }
  // Per account: the collections whose document-level sets (first) and pair
  // sets (second) received ids.
  const std::vector<std::pair<uint32_t, std::pair<uint64_t, uint64_t>>>& collection_bits() const {
    return collection_bits_;
  }

  // A change id fixed by the builder for every account and collection, and a
  // flag byte handed to the back end unchanged.
  std::optional<uint64_t> fixed_change_id;
  uint8_t flag = 0;
  // Bit k: the batch schedules a task of kind k with a due time.
  uint32_t task_kinds = 0;
  // The check value of the last archived value set.
  std::optional<uint32_t> last_check;
  // The search index (255 = none) and number of the last search marker
  // entry written in the current chunk.
  std::pair<uint8_t, uint32_t> search_marker{255, 0};
  // The batch queues search-index work (index tasks or removals).
  bool search_index_changes = false;

 private:
  struct AccountChanges {
    uint32_t account_id = 0;
    std::vector<std::pair<uint8_t, ChangeSet>> collections;
    std::vector<std::pair<uint8_t, std::vector<NamedItem>>> named;
    std::vector<std::pair<std::pair<uint32_t, uint8_t>, ChangeSet>> containers;
  };

  uint32_t selected_account() const { return account_.value_or(0xFFFFFFFF); }
  std::optional<CounterKey> pending_key_of(const ValueClass& cls) const;
  PendingCounter* find_pending(const CounterKey& key);
  void rebuild_pending_index();
  void drop_pending(const ValueClass& cls);
  AccountChanges& account_changes(uint32_t account_id);
  ChangeSet* change_set_for(uint8_t collection);
  void record_changed(uint32_t account_id, uint8_t collection);
  void mark_collection(uint32_t account_id, uint8_t collection, bool second);
  void log_pair(uint8_t collection, std::optional<DocumentRef> second, int action);

  std::vector<Operation> ops_;
  std::optional<uint32_t> account_;
  uint8_t collection_ = 255;
  std::optional<DocumentRef> document_;
  std::size_t bytes_ = 0;
  std::size_t op_count_ = 0;
  std::vector<PendingCounter> pending_;
  std::unordered_map<std::string, std::size_t> pending_index_;  // built at 16 entries
  std::vector<QuotaUpdate> limited_;
  std::vector<IdRequest> id_requests_;
  uint32_t next_slot_ = 0;
  std::vector<ChangeIdRequest> changed_;
  std::vector<AccountChanges> changes_;
  std::vector<std::pair<uint32_t, std::pair<uint64_t, uint64_t>>> collection_bits_;
  std::vector<CommitPoint> commit_points_;
  std::vector<std::pair<uint32_t, uint64_t>> share_marks_;
};

// A registry unique-value class of property 272 of `object_type` whose value
// is: text 0x00 [optional:8be] number:8be.
ValueClass report_unique_class(uint16_t object_type, std::string_view text, std::optional<uint64_t> optional,
                               uint64_t number);

}  // namespace v1::store
