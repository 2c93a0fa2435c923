#include "v016/store/sql_read_replica_store.h"

namespace v016::store {
namespace {

// A point read on the chosen replica ends at once with
// "store.assert-value-failed"; any other failure moves it to the primary.
bool ends_point_read(const Error& e) {
  return e.event_type() == v016::trc::EventType(v016::trc::StoreEvent::AssertValueFailed);
}

}  // namespace

Result<bool> SqlReadReplicaStore::get_value(uint8_t subspace, ByteView key, const ValueReader& reader) {
  return reads_.read([&](Backend& b) { return b.get_value(subspace, key, reader); }, ends_point_read);
}

Result<bool> SqlReadReplicaStore::exists(uint8_t subspace, ByteView key) {
  return reads_.read([&](Backend& b) { return b.exists(subspace, key); }, ends_point_read);
}

Result<int64_t> SqlReadReplicaStore::get_counter(uint8_t subspace, ByteView key) {
  return reads_.read([&](Backend& b) { return b.get_counter(subspace, key); }, ends_point_read);
}

Result<void> SqlReadReplicaStore::delete_range(uint8_t subspace, ByteView lower, ByteView upper) {
  return primary_backend().delete_range(subspace, lower, upper);
}

Result<void> SqlReadReplicaStore::iterate(const ScanRange& range, const IterateCallback& callback) {
  // Any failure on the replica, the callback's included, runs the scan
  // again on the primary from the start of the range.
  return reads_.read([&](Backend& b) { return b.iterate(range, callback); }, [](const Error&) { return false; });
}

Result<CommittedIds> SqlReadReplicaStore::write(std::span<const uint32_t> changed_accounts,
                                                std::span<const Operation> ops) {
  return primary_backend().write(changed_accounts, ops);
}

Result<LookupRows> SqlReadReplicaStore::query(std::string_view, std::span<const LookupValue>) {
  return std::unexpected(Error(v016::trc::StoreEvent::NotSupported));
}

}  // namespace v016::store
