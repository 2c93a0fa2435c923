#include "v1/store/store.h"

namespace v1::store {
namespace {

Error not_configured() { return Error(trc::StoreEvent::NotConfigured); }

template <class T>
Result<T> located(Result<T> r, std::string_view location) {
  if (!r) return std::unexpected(std::move(r.error()).caused_by(location));
  return r;
}

}  // namespace

Result<Rows> Backend::query(std::string_view, std::vector<Value>) {
  return std::unexpected(Error(trc::StoreEvent::NotSupported));
}

std::string_view store_kind_name(StoreKind kind) {
  switch (kind) {
    case StoreKind::Sqlite: return "SQLite";
    case StoreKind::Postgres: return "PostgreSQL";
    case StoreKind::Mysql: return "MySQL";
    case StoreKind::RocksDb: return "RocksDB";
    case StoreKind::InMemory: return "in-memory";
    case StoreKind::SqlReadReplicas: return "SQL read-replica";
    case StoreKind::None: return "none";
  }
  return "unknown";
}

namespace {

Error blobs_not_available(StoreKind kind) {
  return Error(trc::StoreEvent::NotSupported)
      .details(std::string(store_kind_name(kind)) + " data store blobs are not yet available");
}

}  // namespace

Result<std::optional<Bytes>> Backend::get_blob(ByteView, uint64_t, uint64_t) {
  return std::unexpected(blobs_not_available(kind()));
}

Result<void> Backend::put_blob(ByteView, ByteView) { return std::unexpected(blobs_not_available(kind())); }

Result<bool> Backend::delete_blob(ByteView) { return std::unexpected(blobs_not_available(kind())); }

Result<bool> Store::get_raw(uint8_t subspace, ByteView key, const ValueFn& found) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return located(backend_->get(subspace, key, found), TW_TRC_LOCATION);
}

Result<std::optional<Archive>> Store::get_archive(const ValueKey& key) const {
  return get_value<Archive>(key, [](ByteView, ByteView value) { return Archive::unpack(value); });
}

Result<std::optional<VersionedBytes>> Store::get_versioned_bytes(const ValueKey& key) const {
  return get_value<VersionedBytes>(key, [](ByteView, ByteView value) { return deserialize_versioned_bytes(value); });
}

Result<std::optional<registry::ObjectKey>> Store::get_object_key(const ValueKey& key) const {
  return get_value<registry::ObjectKey>(key, [](ByteView, ByteView value) { return registry::decode_object_key(value); });
}

Result<std::optional<uint32_t>> Store::get_u32(const RawKey& key) const {
  return get_value<uint32_t>(key, [](ByteView, ByteView value) { return deserialize_u32_value(value); });
}

Result<bool> Store::exists(const ValueKey& key) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return located(backend_->exists(key.subspace(), key.serialize()), TW_TRC_LOCATION);
}

Result<int64_t> Store::get_counter(const ValueKey& key) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return located(backend_->get_counter(key.subspace(), key.serialize()), TW_TRC_LOCATION);
}

Result<void> Store::delete_range(const RawKey& start, const RawKey& end) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return located(backend_->delete_range(start.subspace, start.key, end.key), TW_TRC_LOCATION);
}

Result<void> Store::iterate(const IterateParams& params, const ScanFn& fn) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return located(backend_->iterate(params, fn), TW_TRC_LOCATION);
}

Result<Rows> Store::query(std::string_view sql, std::vector<Value> params) const {
  if (!backend_) return std::unexpected(Error(trc::StoreEvent::NotSupported).caused_by(TW_TRC_LOCATION));
  return located(backend_->query(sql, std::move(params)), TW_TRC_LOCATION);
}

Result<void> Store::write(const BatchChunk& chunk, AssignedIds& ids) const {
  if (!backend_) return std::unexpected(not_configured());
  return backend_->write(chunk, ids);
}

Result<AssignedIds> Store::commit(WriteBatch& batch) const {
  AssignedIds ids;
  batch.serialize_changes();
  batch.emit_pending();
  batch.sort_pending();
  std::vector<CommitPoint> points = batch.take_commit_points();
  points.push_back(CommitPoint{batch.ops().size(), batch.id_requests().size(), batch.changed().size(),
                               batch.limited().size()});
  CommitPoint prev;
  for (const CommitPoint& point : points) {
    BatchChunk chunk;
    chunk.change_id = batch.fixed_change_id;
    chunk.changed = std::span(batch.changed()).subspan(prev.changed, point.changed - prev.changed);
    chunk.id_requests = std::span(batch.id_requests()).subspan(prev.id_requests, point.id_requests - prev.id_requests);
    chunk.limited = std::span(batch.limited()).subspan(prev.limited, point.limited - prev.limited);
    chunk.ops = std::span(batch.ops()).subspan(prev.ops, point.ops - prev.ops);
    chunk.flag = batch.flag;
    if (auto r = write(chunk, ids); !r) return std::unexpected(std::move(r.error()));
    prev = point;
  }
  return ids;
}

}  // namespace v1::store
