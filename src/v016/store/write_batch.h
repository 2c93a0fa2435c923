// WriteBatch: the ordered operations of one write into a version 0.16 store,
// with the change-log entries the writes stand for. The batch cuts itself
// into chunks at commit points (after more than 5,000,000 estimated bytes or
// more than 1000 counted operations); the back end applies each chunk in one
// transaction and gives every changed account a new change id per chunk.
//
// Owned and filled by one caller; nothing in it is locked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "v016/store/change_log.h"
#include "v016/store/operation.h"

namespace v016::store {

// A small map held as (key, value) pairs in insertion order, searched
// linearly (a batch holds few accounts and collections).
template <class K, class V>
class LinearMap {
 public:
  V& get_or_insert(const K& key) {
    for (auto& [k, v] : items_) {
      if (k == key) return v;
    }
    return items_.emplace_back(key, V{}).second;
  }
  const V* find(const K& key) const {
    for (const auto& [k, v] : items_) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::pair<K, V>> items_;
};

// The change-log entries of one account not yet turned into operations.
struct AccountChanges {
  LinearMap<uint8_t, ChangeSet> change_sets;
  LinearMap<uint8_t, std::vector<LogPart>> raw_entries;
  // The id of the latest share notification written for the account.
  std::optional<uint64_t> latest_share_notification;
};

class WriteBatch {
 public:
  static constexpr uint64_t kMaxChunkBytes = 5'000'000;
  static constexpr uint64_t kMaxChunkOps = 1000;
  static constexpr uint8_t kNoCollection = 255;

  WriteBatch() { ops_.reserve(32); }

  // Selectors. An account or collection that is already current appends
  // nothing; a document selector is always appended.
  WriteBatch& with_account_id(uint32_t account_id);
  WriteBatch& with_collection(uint8_t collection);
  WriteBatch& with_document_id(uint32_t document_id);

  // Value operations on the key of `cls` and the current selectors. Each
  // counts one operation; bytes counted: Set the value length plus the key
  // estimate, the others the key estimate, assertions nothing.
  WriteBatch& set(ValueClass cls, Bytes value);
  WriteBatch& set_at_commit(ValueClass cls, SetAtCommitFn fn);
  WriteBatch& merge(ValueClass cls, MergeFn fn);
  WriteBatch& add_counter(ValueClass cls, int64_t amount);
  WriteBatch& add_and_get_counter(ValueClass cls, int64_t amount);
  WriteBatch& clear(ValueClass cls);
  WriteBatch& assert_value(ValueClass cls, AssertValue condition);
  // Index entries and log rows are not counted.
  WriteBatch& index(uint8_t field, Bytes key, bool set);
  WriteBatch& log(uint8_t collection, Bytes value);
  // Any operation, with the bytes and operations it counts.
  WriteBatch& push(Operation op, uint64_t bytes, uint64_t ops);

  // Change logging on the change set of `collection` of the current account.
  // The item forms act on (prefix or 0) << 32 | current document and, like
  // the container forms, do nothing without a current account and document.
  void log_insert(uint8_t collection, std::optional<uint32_t> prefix = std::nullopt);
  void log_update(uint8_t collection, std::optional<uint32_t> prefix = std::nullopt);
  void log_delete(uint8_t collection, std::optional<uint32_t> prefix = std::nullopt);
  void log_container_insert(uint8_t collection);
  void log_container_update(uint8_t collection);
  void log_container_delete(uint8_t collection);
  // Acts on `document_id`; does nothing without a current account.
  void log_child_update(uint8_t collection, uint32_t document_id);
  // Appends raw parts to the raw change-log value of `collection` of the
  // current account; does nothing without a current account.
  void log_raw(uint8_t collection, std::vector<LogPart> parts);

  // Writes a share notification for `grantee`: the record (29 bytes and a
  // payload) under the share-notification class of (id, grantee), counted as
  // the key estimate plus its length, and records the id as the grantee's
  // latest one.
  void log_share_notification(uint64_t notification_id, uint32_t grantee, Bytes record);
  const AccountChanges* pending_changes(uint32_t account_id) const { return pending_.find(account_id); }

  // Cuts a chunk when more than kMaxChunkBytes bytes or kMaxChunkOps
  // operations were counted since the last cut: serialises the pending
  // changes, records a commit point, resets the counts and appends the
  // current account and collection selectors again. True when it cut.
  bool commit_point_if_large();
  // Turns the pending change-log entries into Log operations.
  void serialize_changes();

  // Registry support: appends AddAndGetCounter(1) on `cls` (counted as the
  // key estimate plus 16 bytes). The index entries of registry objects are
  // written by registry::write_index_entries.
  WriteBatch& next_id(ValueClass cls);

  // Stores a scheduled task: `value` (the task's stored registry form) under
  // the task-queue key of `task_id` without a due time, and the task's
  // variant number (u16 big-endian) under the key of (`due`, `task_id`), the
  // entry the task queue walks in due order. Each counts as a set.
  WriteBatch& schedule_task(uint64_t task_id, uint64_t due, uint16_t variant, Bytes value);

  // The operation ranges between commit points; the whole list without any.
  std::vector<std::span<const Operation>> chunks() const;

  const std::vector<Operation>& ops() const { return ops_; }
  const std::vector<uint32_t>& changed_accounts() const { return changed_accounts_; }
  const std::vector<uint64_t>& commit_points() const { return commit_points_; }
  uint64_t byte_count() const { return byte_count_; }
  uint64_t op_count() const { return op_count_; }
  std::optional<uint32_t> current_account() const { return current_account_; }
  uint8_t current_collection() const { return current_collection_; }
  std::optional<uint32_t> current_document() const { return current_document_; }
  bool has_pending_changes() const { return !pending_.empty(); }

 private:
  ChangeSet* change_set(uint8_t collection);
  std::optional<uint64_t> item_id(std::optional<uint32_t> prefix) const;
  void push_selector_account(uint32_t account_id);

  std::vector<Operation> ops_;
  std::optional<uint32_t> current_account_;
  uint8_t current_collection_ = kNoCollection;
  std::optional<uint32_t> current_document_;
  LinearMap<uint32_t, AccountChanges> pending_;
  std::vector<uint32_t> changed_accounts_;
  std::vector<uint64_t> commit_points_;
  uint64_t byte_count_ = 0;
  uint64_t op_count_ = 0;
};

}  // namespace v016::store
