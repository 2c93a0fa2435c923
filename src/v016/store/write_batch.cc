#include "v016/store/write_batch.h"

#include <algorithm>

namespace v016::store {

WriteBatch& WriteBatch::with_account_id(uint32_t account_id) {
  if (current_account_ != account_id) push_selector_account(account_id);
  return *this;
}

void WriteBatch::push_selector_account(uint32_t account_id) {
  current_account_ = account_id;
  ops_.emplace_back(Operation::AccountId{account_id});
}

WriteBatch& WriteBatch::with_collection(uint8_t collection) {
  if (current_collection_ != collection) {
    current_collection_ = collection;
    ops_.emplace_back(Operation::Collection{collection});
  }
  return *this;
}

WriteBatch& WriteBatch::with_document_id(uint32_t document_id) {
  current_document_ = document_id;
  ops_.emplace_back(Operation::DocumentId{document_id});
  return *this;
}

WriteBatch& WriteBatch::push(Operation op, uint64_t bytes, uint64_t ops) {
  ops_.push_back(std::move(op));
  byte_count_ += bytes;
  op_count_ += ops;
  return *this;
}

WriteBatch& WriteBatch::set(ValueClass cls, Bytes value) {
  const uint64_t bytes = value.size() + cls.serialized_size();
  return push(Operation::Value{std::move(cls), ValueChange::Set{std::move(value)}}, bytes, 1);
}

WriteBatch& WriteBatch::schedule_task(uint64_t task_id, uint64_t due, uint16_t variant, Bytes value) {
  set(ValueClass::TaskQueue{std::nullopt, task_id}, std::move(value));
  return set(ValueClass::TaskQueue{due, task_id},
             Bytes{static_cast<uint8_t>(variant >> 8), static_cast<uint8_t>(variant & 0xFF)});
}

WriteBatch& WriteBatch::set_at_commit(ValueClass cls, SetAtCommitFn fn) {
  const uint64_t bytes = cls.serialized_size();
  return push(Operation::Value{std::move(cls), ValueChange::SetAtCommit{std::move(fn)}}, bytes, 1);
}

WriteBatch& WriteBatch::merge(ValueClass cls, MergeFn fn) {
  const uint64_t bytes = cls.serialized_size();
  return push(Operation::Value{std::move(cls), ValueChange::Merge{std::move(fn)}}, bytes, 1);
}

WriteBatch& WriteBatch::add_counter(ValueClass cls, int64_t amount) {
  const uint64_t bytes = cls.serialized_size();
  return push(Operation::Value{std::move(cls), ValueChange::AddCounter{amount}}, bytes, 1);
}

WriteBatch& WriteBatch::add_and_get_counter(ValueClass cls, int64_t amount) {
  const uint64_t bytes = cls.serialized_size();
  return push(Operation::Value{std::move(cls), ValueChange::AddAndGetCounter{amount}}, bytes, 1);
}

WriteBatch& WriteBatch::clear(ValueClass cls) {
  const uint64_t bytes = cls.serialized_size();
  return push(Operation::Value{std::move(cls), ValueChange::Delete{}}, bytes, 1);
}

WriteBatch& WriteBatch::assert_value(ValueClass cls, AssertValue condition) {
  return push(Operation::AssertValue{std::move(cls), condition}, 0, 1);
}

WriteBatch& WriteBatch::index(uint8_t field, Bytes key, bool set) {
  return push(Operation::Index{field, std::move(key), set}, 0, 0);
}

WriteBatch& WriteBatch::log(uint8_t collection, Bytes value) {
  return push(Operation::Log{collection, std::move(value)}, 0, 0);
}

ChangeSet* WriteBatch::change_set(uint8_t collection) {
  if (!current_account_) return nullptr;
  return &pending_.get_or_insert(*current_account_).change_sets.get_or_insert(collection);
}

std::optional<uint64_t> WriteBatch::item_id(std::optional<uint32_t> prefix) const {
  if (!current_account_ || !current_document_) return std::nullopt;
  return static_cast<uint64_t>(prefix.value_or(0)) << 32 | *current_document_;
}

void WriteBatch::log_insert(uint8_t collection, std::optional<uint32_t> prefix) {
  const auto id = item_id(prefix);
  if (!id) return;
  ChangeSet* cs = change_set(collection);
  if (cs->deleted.erase(*id)) {
    cs->updated.insert(*id);
  } else {
    cs->inserted.insert(*id);
  }
}

void WriteBatch::log_update(uint8_t collection, std::optional<uint32_t> prefix) {
  const auto id = item_id(prefix);
  if (!id) return;
  change_set(collection)->updated.insert(*id);
}

void WriteBatch::log_delete(uint8_t collection, std::optional<uint32_t> prefix) {
  const auto id = item_id(prefix);
  if (!id) return;
  ChangeSet* cs = change_set(collection);
  cs->updated.erase(*id);
  cs->deleted.insert(*id);
}

void WriteBatch::log_container_insert(uint8_t collection) {
  if (!current_account_ || !current_document_) return;
  ChangeSet* cs = change_set(collection);
  const uint32_t doc = *current_document_;
  if (cs->container_deleted.erase(doc)) {
    cs->container_updated.insert(doc);
  } else {
    cs->container_inserted.insert(doc);
  }
}

void WriteBatch::log_container_update(uint8_t collection) {
  if (!current_account_ || !current_document_) return;
  change_set(collection)->container_updated.insert(*current_document_);
}

void WriteBatch::log_container_delete(uint8_t collection) {
  if (!current_account_ || !current_document_) return;
  ChangeSet* cs = change_set(collection);
  const uint32_t doc = *current_document_;
  cs->container_updated.erase(doc);
  cs->child_updated.erase(doc);
  cs->container_deleted.insert(doc);
}

void WriteBatch::log_child_update(uint8_t collection, uint32_t document_id) {
  if (!current_account_) return;
  change_set(collection)->child_updated.insert(document_id);
}

void WriteBatch::log_share_notification(uint64_t notification_id, uint32_t grantee, Bytes record) {
  pending_.get_or_insert(grantee).latest_share_notification = notification_id;
  set(ValueClass::ShareNotification{notification_id, grantee}, std::move(record));
}

void WriteBatch::log_raw(uint8_t collection, std::vector<LogPart> parts) {
  if (!current_account_) return;
  auto& list = pending_.get_or_insert(*current_account_).raw_entries.get_or_insert(collection);
  for (LogPart& p : parts) list.push_back(std::move(p));
}

void WriteBatch::serialize_changes() {
  LinearMap<uint32_t, AccountChanges> pending = std::move(pending_);
  pending_ = {};
  for (const auto& [account, changes] : pending) {
    if (current_account_ != account) push_selector_account(account);
    auto mark_changed = [&, account = account] {
      if (std::find(changed_accounts_.begin(), changed_accounts_.end(), account) == changed_accounts_.end()) {
        changed_accounts_.push_back(account);
      }
    };
    // A share notification is a change of the grantee's account.
    if (changes.latest_share_notification) mark_changed();
    for (const auto& [collection, set] : changes.change_sets) {
      mark_changed();
      ops_.emplace_back(Operation::Log{collection, set.serialize()});
    }
    for (const auto& [collection, parts] : changes.raw_entries) {
      // Raw rows are keyed by a change id of their own as well, so that they
      // never replace an earlier row of the account.
      mark_changed();
      ops_.emplace_back(Operation::Log{collection, serialize_log_parts(parts)});
    }
  }
}

bool WriteBatch::commit_point_if_large() {
  if (byte_count_ <= kMaxChunkBytes && op_count_ <= kMaxChunkOps) return false;
  serialize_changes();
  commit_points_.push_back(ops_.size());
  byte_count_ = 0;
  op_count_ = 0;
  if (current_account_) ops_.emplace_back(Operation::AccountId{*current_account_});
  if (current_collection_ != kNoCollection) ops_.emplace_back(Operation::Collection{current_collection_});
  return true;
}

WriteBatch& WriteBatch::next_id(ValueClass cls) {
  const uint64_t bytes = cls.serialized_size() + 16;
  return push(Operation::Value{std::move(cls), ValueChange::AddAndGetCounter{1}}, bytes, 1);
}

std::vector<std::span<const Operation>> WriteBatch::chunks() const {
  std::vector<std::span<const Operation>> out;
  std::size_t start = 0;
  for (uint64_t point : commit_points_) {
    out.emplace_back(ops_.data() + start, point - start);
    start = point;
  }
  out.emplace_back(ops_.data() + start, ops_.size() - start);
  return out;
}

}  // namespace v016::store
