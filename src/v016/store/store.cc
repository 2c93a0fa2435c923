#include "v016/store/store.h"

#include "v016/store/store_error.h"

namespace v016::store {
namespace {

using v016::trc::StoreEvent;

Error not_configured() { return Error(StoreEvent::NotConfigured); }

}  // namespace

std::string_view store_kind_name(StoreKind kind) {
  switch (kind) {
    case StoreKind::Sqlite:
      return "SQLite";
    case StoreKind::PostgreSql:
      return "PostgreSQL";
    case StoreKind::MySql:
      return "MySQL";
    case StoreKind::RocksDb:
      return "RocksDB";
    case StoreKind::InMemory:
      return "in-memory";
    case StoreKind::SqlReadReplica:
      return "SQL read-replica";
    case StoreKind::None:
      return "none";
  }
  return "unknown";
}

Result<LookupRows> Backend::query(std::string_view, std::span<const LookupValue>) {
  return std::unexpected(Error(StoreEvent::NotSupported));
}

std::unexpected<Error> UnavailableBackend::fail() const {
  return std::unexpected(Error(StoreEvent::NotSupported)
                             .details("the " + std::string(store_kind_name(kind_)) +
                                      " back end of the version 0.16 store is not yet available"));
}

Result<bool> Store::get_raw(uint8_t subspace, ByteView key, const ValueReader& reader) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return caused_by(backend_->get_value(subspace, key, reader), TW_TRC_LOCATION);
}

Result<std::optional<Archive>> Store::get_archive(const ValueKey& key) const {
  return get_value<Archive>(key, [](ByteView, ByteView value) { return Archive::unpack(value); });
}

Result<std::optional<Bytes>> Store::get_bytes(const RawKey& key) const {
  return get_value<Bytes>(key, [](ByteView, ByteView value) -> Result<Bytes> { return Bytes(value.begin(), value.end()); });
}

Result<std::optional<uint32_t>> Store::get_u32(const RawKey& key) const {
  return get_value<uint32_t>(key, [](ByteView, ByteView value) { return deserialize_u32_value(value); });
}

Result<std::optional<uint64_t>> Store::get_u64(const ValueKey& key) const {
  return get_value<uint64_t>(key, [](ByteView, ByteView value) { return deserialize_u64_value(value); });
}

Result<bool> Store::exists(const ValueKey& key) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return caused_by(backend_->exists(key.subspace(), key.serialize()), TW_TRC_LOCATION);
}

Result<int64_t> Store::get_counter(const ValueKey& key) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return caused_by(backend_->get_counter(key.subspace(), key.serialize()), TW_TRC_LOCATION);
}

Result<void> Store::delete_range(const ValueKey& lower, const ValueKey& upper) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return caused_by(backend_->delete_range(lower.subspace(), lower.serialize(), upper.serialize()), TW_TRC_LOCATION);
}

Result<void> Store::delete_range(const RawKey& lower, const RawKey& upper) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  return caused_by(backend_->delete_range(lower.subspace, lower.key, upper.key), TW_TRC_LOCATION);
}

Result<void> Store::iterate(const IterateParams& params, const IterateCallback& callback) const {
  if (!backend_) return std::unexpected(not_configured().caused_by(TW_TRC_LOCATION));
  ScanRange range;
  range.subspace = params.begin.subspace();
  range.begin = params.begin.serialize();
  range.end = params.end.serialize();
  range.first = params.first;
  range.ascending = params.ascending;
  range.values = params.values;
  range.limit = params.limit;
  return caused_by(backend_->iterate(range, callback), TW_TRC_LOCATION);
}

Result<LookupRows> Store::query(std::string_view statement, std::vector<LookupValue> params) const {
  if (!backend_) return std::unexpected(Error(StoreEvent::NotSupported).caused_by(TW_TRC_LOCATION));
  return caused_by(backend_->query(statement, params), TW_TRC_LOCATION);
}

Result<CommittedIds> Store::write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) const {
  if (!backend_) return std::unexpected(not_configured());
  return backend_->write(changed_accounts, ops);
}

Result<std::vector<CommittedIds>> Store::commit(WriteBatch& batch) const {
  batch.serialize_changes();
  std::vector<CommittedIds> out;
  for (std::span<const Operation> chunk : batch.chunks()) {
    auto ids = write(batch.changed_accounts(), chunk);
    if (!ids) return std::unexpected(std::move(ids.error()));
    out.push_back(std::move(*ids));
  }
  return out;
}

}  // namespace v016::store
