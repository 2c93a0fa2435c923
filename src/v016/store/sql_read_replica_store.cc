#include "v016/store/sql_read_replica_store.h"

namespace v016::store {

Backend& SqlReadReplicaStore::next_replica() {
  const uint64_t n = next_replica_.fetch_add(1, std::memory_order_relaxed);
  return *replicas_[n % replicas_.size()].backend();
}

template <class T, class Read>
Result<T> SqlReadReplicaStore::read(Read&& read_one) {
  Backend* candidates[] = {&next_replica(), primary_.backend().get()};
  Result<T> last = std::unexpected(Error(v016::trc::StoreEvent::NotConfigured));
  for (Backend* b : candidates) {
    last = read_one(*b);
    if (last) return last;
    if (last.error().event_type() == v016::trc::EventType(v016::trc::StoreEvent::AssertValueFailed)) return last;
  }
  return last;
}

Result<bool> SqlReadReplicaStore::get_value(uint8_t subspace, ByteView key, const ValueReader& reader) {
  return read<bool>([&](Backend& b) { return b.get_value(subspace, key, reader); });
}

Result<bool> SqlReadReplicaStore::exists(uint8_t subspace, ByteView key) {
  return read<bool>([&](Backend& b) { return b.exists(subspace, key); });
}

Result<int64_t> SqlReadReplicaStore::get_counter(uint8_t subspace, ByteView key) {
  return read<int64_t>([&](Backend& b) { return b.get_counter(subspace, key); });
}

Result<void> SqlReadReplicaStore::delete_range(uint8_t subspace, ByteView lower, ByteView upper) {
  return primary_.backend()->delete_range(subspace, lower, upper);
}

Result<void> SqlReadReplicaStore::iterate(const ScanRange& range, const IterateCallback& callback) {
  // Any failure on the replica, the callback's included, runs the scan
  // again on the primary from the start of the range.
  if (next_replica().iterate(range, callback)) return {};
  return primary_.backend()->iterate(range, callback);
}

Result<CommittedIds> SqlReadReplicaStore::write(std::span<const uint32_t> changed_accounts,
                                                std::span<const Operation> ops) {
  return primary_.backend()->write(changed_accounts, ops);
}

Result<LookupRows> SqlReadReplicaStore::query(std::string_view, std::span<const LookupValue>) {
  return std::unexpected(Error(v016::trc::StoreEvent::NotSupported));
}

}  // namespace v016::store
