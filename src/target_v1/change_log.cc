#include "target_v1/change_log.h"

#include <algorithm>

#include <fmt/format.h>

#include "model/error_context.h"
#include "adapter_v1/store_error.h"
#include "platform/text/utf8.h"
#include "target_v1/error.h"
#include "v1/store/change_set.h"
#include "v1/store/log_key.h"
#include "v1/store/subspace.h"
#include "v1/store/write_batch.h"

namespace target_v1::change_log {
namespace {

using v1::store::Bytes;

constexpr uint8_t kLastOrdinaryKind = 8;

model::Error wrong_shape_error(uint64_t change_id, uint8_t kind) {
  return account_error(fmt::format("change log row {} of collection {} has the wrong shape", change_id, kind));
}

bool holds_nothing(const model::ChangeSet& c) {
  return c.inserted.empty() && c.updated.empty() && c.deleted.empty() && c.containers_inserted.empty() &&
         c.containers_updated.empty() && c.containers_deleted.empty();
}

void fill_id_set(v1::store::ChangeSet::IdSet& set, const std::vector<uint64_t>& ids) {
  for (const uint64_t id : ids) set.insert(id);
}

Bytes change_set_value(const model::ChangeSet& c, bool pairs) {
  using S = v1::store::ChangeSet;
  S set;
  fill_id_set(set[S::kInserted], c.containers_inserted);
  fill_id_set(set[S::kUpdated], c.containers_updated);
  fill_id_set(set[S::kDeleted], c.containers_deleted);
  fill_id_set(set[S::kPairInserted], c.inserted);
  fill_id_set(set[S::kPairUpdated], c.updated);
  fill_id_set(set[S::kPairDeleted], c.deleted);
  Bytes out;
  v1::store::serialize_change_set(set, pairs, nullptr, out);
  return out;
}

// The names of a vanished-names row, front-coded in their order. A name
// that is not UTF-8 could not be read back, so the row is refused.
model::Result<Bytes> vanished_names_value(const std::vector<std::string>& names, uint64_t change_id, uint8_t code) {
  std::vector<v1::store::NamedItem> items;
  items.reserve(names.size());
  for (const std::string& name : names) {
    if (!platform::text::is_valid_utf8(name)) return std::unexpected(wrong_shape_error(change_id, code));
    items.emplace_back(Bytes(name.begin(), name.end()));
  }
  return v1::store::serialize_named_list(items, true);
}

// Closes the batch's chunk when it has grown past a transaction's bounds.
void close_chunk_if_large(v1::store::WriteBatch& batch) {
  if (batch.is_large()) batch.commit_point();
}

model::Result<void> commit_log_batch(const v1::store::Store& store, v1::store::WriteBatch& batch) {
  if (auto committed = store.commit(batch); !committed) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  }
  return {};
}

}  // namespace

model::Result<Bytes> log_row_value(model::LogKind kind, const model::LogRow& row) {
  const auto code = static_cast<uint8_t>(kind);
  if (kind == model::LogKind::ShareNotification) return std::unexpected(model::share_notification_log_row_error());
  const bool vanished_ids = kind == model::LogKind::VanishedEmail;
  const bool vanished_names = kind == model::LogKind::VanishedCalendar ||
                              kind == model::LogKind::VanishedAddressBook ||
                              kind == model::LogKind::VanishedFileNode;
  if (code > kLastOrdinaryKind && !vanished_ids && !vanished_names) {
    return std::unexpected(wrong_shape_error(row.change_id, code));
  }
  const model::ChangeSet& c = row.changes;
  if (!row.vanished_names.empty()) {
    if (!vanished_names || !holds_nothing(c)) return std::unexpected(wrong_shape_error(row.change_id, code));
    return vanished_names_value(row.vanished_names, row.change_id, code);
  }
  if (holds_nothing(c)) return Bytes{};
  if (!vanished_ids && !vanished_names) return change_set_value(c, kind == model::LogKind::Email);
  const bool only_deleted = c.inserted.empty() && c.updated.empty() && c.containers_inserted.empty() &&
                            c.containers_updated.empty() && c.containers_deleted.empty();
  if (!vanished_ids || !only_deleted) return std::unexpected(wrong_shape_error(row.change_id, code));
  std::vector<v1::store::NamedItem> items(c.deleted.begin(), c.deleted.end());
  return v1::store::serialize_named_list(items, false);
}

model::Result<void> apply_log_entries(const v1::store::Store& store, uint32_t account_id, model::LogKind kind,
                                      const std::vector<model::LogRow>& rows) {
  std::vector<Bytes> values;
  values.reserve(rows.size());
  for (const auto& row : rows) {
    auto value = log_row_value(kind, row);
    if (!value) return std::unexpected(std::move(value.error()));
    values.push_back(std::move(*value));
  }
  if (rows.empty()) return {};
  v1::store::WriteBatch batch;
  batch.with_account_id(account_id);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const v1::store::LogKey key{rows[i].change_id, account_id, static_cast<uint8_t>(kind), std::nullopt};
    batch.set(v1::store::Raw{key.serialize(), v1::store::kSubspaceLog}, std::move(values[i]));
    close_chunk_if_large(batch);
  }
  return commit_log_batch(store, batch);
}

model::Result<void> write_share_notifications(const v1::store::Store& store, uint32_t account_id,
                                              const std::vector<model::ShareNotificationRow>& rows) {
  if (rows.empty()) return {};
  v1::store::WriteBatch batch;
  batch.with_account_id(account_id);
  for (const auto& row : rows) {
    batch.set(v1::store::ShareNotification{account_id, row.change_id}, Bytes(row.value.begin(), row.value.end()));
    close_chunk_if_large(batch);
  }
  return commit_log_batch(store, batch);
}

model::Result<void> retain_share_notifications(const v1::store::Store& store, uint32_t account_id,
                                               const std::vector<uint64_t>& keep) {
  v1::store::IterateParams params;
  params.subspace = v1::store::kSubspaceLog;
  params.begin = v1::store::ValueKey{account_id, 0, 0, v1::store::ShareNotification{account_id, 0}}.serialize();
  params.end = v1::store::ValueKey{account_id, 0, 0, v1::store::ShareNotification{account_id, UINT64_MAX}}.serialize();
  params.values = false;
  std::vector<uint64_t> dropped;
  auto scanned = store.iterate(params, [&](v1::store::ByteView key, v1::store::ByteView) -> v1::store::Result<bool> {
    if (key.size() < 8) return true;
    uint64_t id = 0;
    for (const uint8_t b : key.subspan(key.size() - 8)) id = id << 8 | b;
    if (!std::ranges::binary_search(keep, id)) dropped.push_back(id);
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_store(std::move(scanned.error())));
  if (dropped.empty()) return {};
  v1::store::WriteBatch batch;
  batch.with_account_id(account_id);
  for (const uint64_t id : dropped) {
    batch.clear(v1::store::ShareNotification{account_id, id});
    close_chunk_if_large(batch);
  }
  return commit_log_batch(store, batch);
}

}  // namespace target_v1::change_log
