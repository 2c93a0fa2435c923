#include "source_v1/log_rows.h"

#include <algorithm>
#include <string>

#include "model/changed_ids.h"
#include "platform/try.h"
#include "source_v1/source_v1.h"

namespace source_v1 {
namespace {

// Rows read at a time while folding a collection's changes.
constexpr uint64_t kFoldPageRows = 1024;

void append_ids(std::vector<uint64_t>& to, const std::vector<uint64_t>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Which lists of a change set concern a collection, and in which log.
struct LogScope {
  model::LogKind log;
  bool items;
  bool containers;
};

std::optional<LogScope> log_scope_of(model::Collection collection) {
  using C = model::Collection;
  using L = model::LogKind;
  switch (collection) {
    case C::Email: return LogScope{L::Email, true, false};
    case C::Mailbox: return LogScope{L::Email, false, true};
    case C::Identity: return LogScope{L::Identity, true, false};
    case C::EmailSubmission: return LogScope{L::EmailSubmission, true, false};
    case C::SieveScript: return LogScope{L::SieveScript, true, false};
    case C::Calendar: return LogScope{L::Calendar, false, true};
    case C::CalendarEvent: return LogScope{L::Calendar, true, false};
    case C::AddressBook: return LogScope{L::AddressBook, false, true};
    case C::ContactCard: return LogScope{L::AddressBook, true, false};
    case C::FileNode: return LogScope{L::FileNode, true, true};
    case C::CalendarEventNotification: return LogScope{L::CalendarEventNotification, true, false};
    case C::Thread:
    case C::PushSubscription:
    case C::Principal: return std::nullopt;
  }
  return std::nullopt;
}

void fold_change_set(model::ChangedIds& changed, const DecodedChangeSet& set, const LogScope& scope) {
  using K = model::ChangeKind;
  if (scope.containers) {
    changed.merge(set.containers_deleted, K::Deleted);
    changed.merge(set.containers_inserted, K::Inserted);
    changed.merge(set.containers_updated, K::Updated);
    changed.merge(set.containers_changed, K::Updated);
  }
  if (scope.items) {
    changed.merge(set.deleted, K::Deleted);
    changed.merge(set.inserted, K::Inserted);
    changed.merge(set.updated, K::Updated);
  }
}

}  // namespace

model::LogRow model_log_row(ChangeLogRow row) {
  model::LogRow out;
  out.change_id = row.change_id;
  out.kind = row.collection;
  out.unread_bytes = row.unread_bytes;
  if (auto* set = std::get_if<DecodedChangeSet>(&row.content)) {
    out.changes.inserted = std::move(set->inserted);
    out.changes.updated = std::move(set->updated);
    out.changes.deleted = std::move(set->deleted);
    out.changes.containers_inserted = std::move(set->containers_inserted);
    out.changes.containers_updated = std::move(set->containers_updated);
    append_ids(out.changes.containers_updated, set->containers_changed);
    out.changes.containers_deleted = std::move(set->containers_deleted);
  } else if (auto* vanished = std::get_if<VanishedItems>(&row.content)) {
    if (auto* pairs = std::get_if<std::vector<VanishedPair>>(vanished)) {
      out.changes.deleted.reserve(pairs->size());
      for (const auto& [first, second] : *pairs) out.changes.deleted.push_back((uint64_t{first} << 32) | second);
    } else {
      out.vanished_names = std::move(std::get<std::vector<std::string>>(*vanished));
    }
  }
  return out;
}

model::Result<std::optional<model::CollectionChanges>> collection_changes(const v1::store::Store& store,
                                                                          uint32_t account_id,
                                                                          model::Collection collection,
                                                                          uint64_t after) {
  const std::optional<LogScope> scope = log_scope_of(collection);
  if (!scope) return model::CollectionChanges{};
  model::ChangedIds changed;
  uint64_t from = after;
  for (;;) {
    TW_TRY(auto rows, read_change_rows(store, account_id, scope->log, from, UINT64_MAX, kFoldPageRows));
    if (rows.empty()) break;
    for (const ChangeLogRow& row : rows) {
      if (std::holds_alternative<EmptyRow>(row.content)) return std::optional<model::CollectionChanges>{};
      if (const auto* set = std::get_if<DecodedChangeSet>(&row.content)) fold_change_set(changed, *set, *scope);
    }
    from = rows.back().change_id;
    if (from == UINT64_MAX) break;
  }
  model::CollectionChanges out;
  for (const auto& [document, kinds] : changed.ids) {
    switch (kinds.last) {
      case model::ChangeKind::Inserted: out.inserted.push_back(document); break;
      case model::ChangeKind::Updated:
        (kinds.first == model::ChangeKind::Inserted ? out.inserted : out.updated).push_back(document);
        break;
      case model::ChangeKind::Deleted: out.deleted.push_back(document); break;
    }
  }
  std::sort(out.inserted.begin(), out.inserted.end());
  std::sort(out.updated.begin(), out.updated.end());
  std::sort(out.deleted.begin(), out.deleted.end());
  return out;
}

model::Result<std::vector<model::LogRow>> SourceV1::read_log(uint32_t account_id, model::LogKind kind, uint64_t after,
                                                             uint64_t bound, uint32_t limit) {
  TW_TRY(auto rows, read_change_rows(store_, account_id, kind, after, bound, limit));
  std::vector<model::LogRow> out;
  out.reserve(rows.size());
  for (ChangeLogRow& row : rows) out.push_back(model_log_row(std::move(row)));
  return out;
}

model::Result<std::optional<model::CollectionChanges>> SourceV1::changes_since(uint32_t account_id,
                                                                               model::Collection collection,
                                                                               uint64_t after) {
  return collection_changes(store_, account_id, collection, after);
}

}  // namespace source_v1
