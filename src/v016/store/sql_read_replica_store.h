// SqlReadReplicaStore: a primary SQL store and its read replicas. Point
// reads and scans start on one replica chosen in turn (an atomic counter
// taken modulo the number of replicas) and fall back to the primary when
// the replica fails; writes and range deletions go to the primary only;
// lookup queries are refused.
//
// REQUIRES: at least one replica; the primary and every replica are
// PostgreSQL or MySQL stores (the store opening builds it so).
#pragma once

#include <atomic>
#include <vector>

#include "v016/store/store.h"

namespace v016::store {

class SqlReadReplicaStore final : public Backend {
 public:
  SqlReadReplicaStore(Store primary, std::vector<Store> replicas)
      : primary_(std::move(primary)), replicas_(std::move(replicas)) {}

  StoreKind kind() const override { return StoreKind::SqlReadReplica; }
  Result<bool> get_value(uint8_t subspace, ByteView key, const ValueReader& reader) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView lower, ByteView upper) override;
  Result<void> iterate(const ScanRange& range, const IterateCallback& callback) override;
  Result<CommittedIds> write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) override;
  Result<LookupRows> query(std::string_view statement, std::span<const LookupValue> params) override;

  const Store& primary() const { return primary_; }
  const std::vector<Store>& replicas() const { return replicas_; }

 private:
  // The replica for the next read; moves the rotation on.
  Backend& next_replica();
  // A point read on the chosen replica, then on the primary: a success ends
  // it, "store.assert-value-failed" ends it at once, otherwise the last
  // failure is the result.
  template <class T, class Read>
  Result<T> read(Read&& read_one);

  Store primary_;
  std::vector<Store> replicas_;
  std::atomic<uint64_t> next_replica_{0};
};

}  // namespace v016::store
