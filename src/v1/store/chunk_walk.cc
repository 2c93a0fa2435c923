#include "v1/store/chunk_walk.h"

#include "v1/store/change_set.h"
#include "v1/store/log_key.h"
#include "v1/store/operation.h"
#include "v1/store/store_error.h"

namespace v1::store {
namespace {

void refresh_change_id(const ChunkSelectors& s, const BatchChunk& chunk, AssignedIds& ids) {
  if (chunk.change_id) {
    ids.change_id = *chunk.change_id;
  } else if (!chunk.changed.empty()) {
    ids.change_id = ids.change_id_of(s.account, s.change_group).value_or(0);
  }
}

}  // namespace

Result<bool> ChunkSelectors::select(const Operation& op, const BatchChunk& chunk, AssignedIds& ids) {
  if (const auto* a = std::get_if<OpAccountId>(&op)) {
    account = a->account_id;
    refresh_change_id(*this, chunk, ids);
  } else if (const auto* c = std::get_if<OpCollection>(&op)) {
    collection = c->collection;
    change_group = change_log_collection(c->collection);
    refresh_change_id(*this, chunk, ids);
  } else if (const auto* d = std::get_if<OpDocumentId>(&op)) {
    if (d->document.is_literal()) {
      document = d->document.value;
    } else if (d->document.value < ids.ids.size()) {
      document = ids.ids[d->document.value];
    } else {
      return std::unexpected(unexpected_error("Document slot was not assigned", TW_TRC_LOCATION));
    }
  } else {
    return false;
  }
  return true;
}

Result<std::optional<Bytes>> materialize(const ValueOp& op, AssignedIds& ids) {
  if (const auto* set = std::get_if<OpSet>(&op)) return set->bytes;
  if (const auto* patched = std::get_if<OpSetPatched>(&op)) {
    Bytes bytes = patched->bytes;
    ids.resolve_placeholders(patched->patches, bytes);
    return bytes;
  }
  if (const auto* deferred = std::get_if<OpSetAtCommit>(&op)) {
    auto out = deferred->value->serialize_at_commit(ids);
    if (!out) return std::unexpected(std::move(out.error()));
    if (out->reported) ids.reported = out->reported;
    return std::move(out->bytes);
  }
  return std::nullopt;
}

LogEntry log_entry(const OpLog& log, uint32_t account, const AssignedIds& ids) {
  LogKey key;
  key.account_id = account;
  key.collection = log.collection;
  key.change_id = ids.change_id_of(account, log_entry_change_collection(log.kind, log.collection)).value_or(0);
  if (log.kind == 2) key.container_id = log.container_id;
  LogEntry entry{key.serialize(), {}};
  if (const auto* bytes = std::get_if<Bytes>(&log.value)) {
    entry.value = *bytes;
  } else {
    serialize_change_set(*std::get<std::shared_ptr<const ChangeSet>>(log.value), log.kind != 1 && log.collection == 0,
                         &ids, entry.value);
  }
  return entry;
}

}  // namespace v1::store
