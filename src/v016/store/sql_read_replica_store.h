// SqlReadReplicaStore: a primary SQL store and its read replicas, over the
// shared dispatch (generic/store/replica_reads.h). Point reads and scans
// start on one replica chosen in turn (an atomic counter taken modulo the
// number of replicas) and fall back to the primary when the replica fails;
// writes and range deletions go to the primary only; lookup queries are
// refused.
//
// REQUIRES: at least one replica; the primary and every replica are
// PostgreSQL or MySQL stores (the store opening builds it so).
#pragma once

#include <vector>

#include "generic/store/replica_reads.h"
#include "v016/store/store.h"

namespace v016::store {

class SqlReadReplicaStore final : public Backend {
 public:
  SqlReadReplicaStore(Store primary, std::vector<Store> replicas) : reads_(std::move(primary), std::move(replicas)) {}

  StoreKind kind() const override { return StoreKind::SqlReadReplica; }
  Result<bool> get_value(uint8_t subspace, ByteView key, const ValueReader& reader) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView lower, ByteView upper) override;
  Result<void> iterate(const ScanRange& range, const IterateCallback& callback) override;
  Result<CommittedIds> write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) override;
  Result<LookupRows> query(std::string_view statement, std::span<const LookupValue> params) override;

  const Store& primary() const { return reads_.primary(); }
  const std::vector<Store>& replicas() const { return reads_.replicas(); }

 private:
  Backend& primary_backend() const { return *reads_.primary().backend(); }

  generic::store::ReplicaReads<Store> reads_;
};

}  // namespace v016::store
