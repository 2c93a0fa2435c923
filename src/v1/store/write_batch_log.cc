// The change-log side of WriteBatch: recording changes per account and
// collection, and turning them into change-log operations at each commit
// point. Collections here are change-log collections.
#include <algorithm>

#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

// The change-log collection whose change id a named list of `type` uses.
uint8_t named_list_collection(uint8_t type) {
  switch (type) {
    case 252: return 2;
    case 253: return 3;
    case 254: return 4;
    default: return 0;
  }
}

bool any_of(const ChangeSet& cs, std::initializer_list<ChangeSet::Set> sets) {
  return std::any_of(sets.begin(), sets.end(), [&](ChangeSet::Set s) { return !cs[s].empty(); });
}

}  // namespace

uint8_t log_entry_change_collection(uint8_t kind, uint8_t collection) {
  if (kind == 1) return named_list_collection(collection);
  return collection == 1 ? 0 : collection;
}

uint8_t change_log_collection(uint8_t collection) {
  switch (collection) {
    case 0:
    case 1:
    case 2: return 0;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 8:
    case 9: return 2;
    case 10:
    case 11: return 3;
    case 12: return 4;
    case 13: return 8;
    default: return 10;
  }
}

WriteBatch::AccountChanges& WriteBatch::account_changes(uint32_t account_id) {
  for (auto& a : changes_) {
    if (a.account_id == account_id) return a;
  }
  changes_.push_back(AccountChanges{account_id, {}, {}, {}});
  return changes_.back();
}

ChangeSet* WriteBatch::change_set_for(uint8_t collection) {
  if (!account_) return nullptr;
  auto& account = account_changes(*account_);
  for (auto& [c, cs] : account.collections) {
    if (c == collection) return &cs;
  }
  account.collections.emplace_back(collection, ChangeSet{});
  return &account.collections.back().second;
}

ChangeSet& WriteBatch::container_changes(uint32_t container_id, uint8_t collection) {
  auto& account = account_changes(selected_account());
  for (auto& [key, cs] : account.containers) {
    if (key == std::make_pair(container_id, collection)) return cs;
  }
  account.containers.emplace_back(std::make_pair(container_id, collection), ChangeSet{});
  return account.containers.back().second;
}

void WriteBatch::log_insert_document(uint8_t collection) {
  if (!account_ || !document_) return;
  ChangeSet& cs = *change_set_for(collection);
  const uint64_t id = cs.id_of(*document_, std::nullopt);
  if (cs.extension) cs.extension->first.remove(id);
  if (cs[ChangeSet::kDeleted].contains(id)) {
    cs[ChangeSet::kDeleted].remove(id);
    cs[ChangeSet::kUpdated].insert(id);
  } else {
    cs[ChangeSet::kInserted].insert(id);
  }
}

void WriteBatch::log_update_document(uint8_t collection) {
  if (!account_ || !document_) return;
  ChangeSet& cs = *change_set_for(collection);
  const uint64_t id = cs.id_of(*document_, std::nullopt);
  cs[ChangeSet::kUpdated].insert(id);
  if (cs.extension) cs.extension->first.remove(id);
}

void WriteBatch::log_delete_document(uint8_t collection) {
  if (!account_ || !document_) return;
  ChangeSet& cs = *change_set_for(collection);
  const uint64_t id = cs.id_of(*document_, std::nullopt);
  cs[ChangeSet::kUpdated].remove(id);
  cs[ChangeSet::kTouched].remove(id);
  if (cs.extension) cs.extension->first.remove(id);
  cs[ChangeSet::kDeleted].insert(id);
}

void WriteBatch::log_id(uint8_t collection, DocumentRef document) {
  if (!account_) return;
  ChangeSet& cs = *change_set_for(collection);
  cs[ChangeSet::kTouched].insert(cs.id_of(document, std::nullopt));
}

// action: 0 insert, 1 update, 2 delete.
void WriteBatch::log_pair(uint8_t collection, std::optional<DocumentRef> second, int action) {
  if (!account_ || !document_) return;
  ChangeSet& cs = *change_set_for(collection);
  const uint64_t id = cs.id_of(*document_, second);
  if (cs.extension) cs.extension->second.remove(id);
  switch (action) {
    case 0:
      if (cs[ChangeSet::kPairDeleted].contains(id)) {
        cs[ChangeSet::kPairDeleted].remove(id);
        cs[ChangeSet::kPairUpdated].insert(id);
      } else {
        cs[ChangeSet::kPairInserted].insert(id);
      }
      break;
    case 1:
      cs[ChangeSet::kPairUpdated].insert(id);
      break;
    default:
      cs[ChangeSet::kPairUpdated].remove(id);
      cs[ChangeSet::kPairDeleted].insert(id);
      break;
  }
}

void WriteBatch::log_insert(uint8_t collection, std::optional<DocumentRef> second) { log_pair(collection, second, 0); }
void WriteBatch::log_update(uint8_t collection, std::optional<DocumentRef> second) { log_pair(collection, second, 1); }
void WriteBatch::log_delete(uint8_t collection, std::optional<DocumentRef> second) { log_pair(collection, second, 2); }

void WriteBatch::push_log_value(uint8_t kind, std::optional<Bytes> value) {
  if (!account_) return;
  bytes_ += 2 + (value ? value->size() : 0);
  auto& account = account_changes(*account_);
  auto it = std::find_if(account.named.begin(), account.named.end(), [&](const auto& e) { return e.first == kind; });
  if (it == account.named.end()) {
    account.named.emplace_back(kind, std::vector<NamedItem>{});
    it = account.named.end() - 1;
  }
  if (value) {
    it->second.emplace_back(std::move(*value));
  } else {
    it->second.emplace_back(std::monostate{});
  }
}

void WriteBatch::record_changed(uint32_t account_id, uint8_t collection) {
  const std::size_t from = commit_points_.empty() ? 0 : commit_points_.back().changed;
  const ChangeIdRequest pair{account_id, collection};
  if (std::find(changed_.begin() + static_cast<std::ptrdiff_t>(from), changed_.end(), pair) == changed_.end()) {
    changed_.push_back(pair);
  }
}

void WriteBatch::mark_collection(uint32_t account_id, uint8_t collection, bool second) {
  auto it = std::find_if(collection_bits_.begin(), collection_bits_.end(),
                         [&](const auto& e) { return e.first == account_id; });
  if (it == collection_bits_.end()) {
    collection_bits_.emplace_back(account_id, std::make_pair(uint64_t{0}, uint64_t{0}));
    it = collection_bits_.end() - 1;
  }
  const uint64_t bit = collection < 64 ? (uint64_t{1} << collection) : 0;
  (second ? it->second.second : it->second.first) |= bit;
}

void WriteBatch::serialize_changes() {
  std::vector<AccountChanges> changes = std::exchange(changes_, {});
  if (discard_changes) return;
  auto log_op = [](uint8_t kind, uint8_t collection, uint32_t container, ChangeSet&& cs) {
    OpLog op{kind, collection, container, Bytes{}};
    if (cs.has_placeholders()) {
      op.value = std::make_shared<const ChangeSet>(std::move(cs));
    } else {
      Bytes value;
      serialize_change_set(cs, collection == 0, nullptr, value);
      op.value = std::move(value);
    }
    return op;
  };
  for (auto& account : changes) {
    if (account.collections.empty() && account.named.empty() && account.containers.empty()) continue;
    if (account_ != account.account_id) {
      account_ = account.account_id;
      ops_.push_back(OpAccountId{account.account_id});
    }
    for (auto& [collection, cs] : account.collections) {
      using S = ChangeSet;
      const bool ext_first = cs.extension && !cs.extension->first.empty();
      const bool ext_second = cs.extension && !cs.extension->second.empty();
      if (any_of(cs, {S::kInserted, S::kUpdated, S::kTouched, S::kDeleted}) || ext_first) {
        mark_collection(account.account_id, collection, false);
      }
      if (any_of(cs, {S::kPairInserted, S::kPairUpdated, S::kPairDeleted}) || ext_second) {
        mark_collection(account.account_id, collection, true);
      }
      record_changed(account.account_id, log_entry_change_collection(0, collection));
      ops_.push_back(log_op(0, collection, 0, std::move(cs)));
    }
    for (auto& [type, items] : account.named) {
      record_changed(account.account_id, named_list_collection(type));
      ops_.push_back(OpLog{1, type, 0, serialize_named_list(items, type != 255)});
    }
    for (auto& [key, cs] : account.containers) {
      record_changed(account.account_id, log_entry_change_collection(2, key.second));
      ops_.push_back(log_op(2, key.second, key.first, std::move(cs)));
    }
  }
}

}  // namespace v1::store
