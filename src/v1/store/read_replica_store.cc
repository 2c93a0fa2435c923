#include "v1/store/read_replica_store.h"

namespace v1::store {
namespace {

bool is_sql(const std::shared_ptr<Backend>& b) {
  return b && (b->kind() == StoreKind::Postgres || b->kind() == StoreKind::Mysql);
}

bool is_assert_failure(const Error& e) { return e.event_type() == trc::EventType(trc::StoreEvent::AssertValueFailed); }

}  // namespace

std::expected<std::shared_ptr<SqlReadReplicaStore>, std::string> SqlReadReplicaStore::create(
    std::shared_ptr<Backend> primary, std::vector<std::shared_ptr<Backend>> replicas) {
  if (replicas.empty()) return std::unexpected(std::string("a read-replica store needs at least one replica"));
  if (!is_sql(primary)) return std::unexpected(std::string("Invalid store type"));
  for (const auto& r : replicas) {
    if (!is_sql(r)) return std::unexpected(std::string("Invalid store type"));
  }
  return std::make_shared<SqlReadReplicaStore>(std::move(primary), std::move(replicas));
}

template <class Op>
auto SqlReadReplicaStore::read(Op&& op) {
  return reads_.read(std::forward<Op>(op), is_assert_failure);
}

Result<bool> SqlReadReplicaStore::get(uint8_t subspace, ByteView key, const ValueFn& found) {
  return read([&](Backend& b) { return b.get(subspace, key, found); });
}

Result<bool> SqlReadReplicaStore::exists(uint8_t subspace, ByteView key) {
  return read([&](Backend& b) { return b.exists(subspace, key); });
}

Result<int64_t> SqlReadReplicaStore::get_counter(uint8_t subspace, ByteView key) {
  return read([&](Backend& b) { return b.get_counter(subspace, key); });
}

Result<void> SqlReadReplicaStore::iterate(const IterateParams& params, const ScanFn& fn) {
  return read([&](Backend& b) { return b.iterate(params, fn); });
}

Result<void> SqlReadReplicaStore::delete_range(uint8_t subspace, ByteView from, ByteView to) {
  return reads_.primary()->delete_range(subspace, from, to);
}

Result<void> SqlReadReplicaStore::write(const BatchChunk& chunk, AssignedIds& ids) {
  return reads_.primary()->write(chunk, ids);
}

Result<Rows> SqlReadReplicaStore::query(std::string_view, std::vector<Value>) {
  return std::unexpected(Error(trc::StoreEvent::NotSupported));
}

}  // namespace v1::store
