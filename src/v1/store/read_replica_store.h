// SqlReadReplicaStore: a PostgreSQL or MySQL primary with one or more read
// replicas of the same kind, over the shared dispatch
// (generic/store/replica_reads.h). Each read takes the next replica in turn (one
// atomic counter) and falls back to the primary when the replica fails;
// "store.assert-value-failed" ends a read at once. Writes, range deletes
// and lookup queries never reach a replica.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "generic/store/replica_reads.h"
#include "v1/store/backend.h"

namespace v1::store {

class SqlReadReplicaStore final : public Backend {
 public:
  // Fails when there is no replica or a member is not PostgreSQL or MySQL.
  static std::expected<std::shared_ptr<SqlReadReplicaStore>, std::string> create(
      std::shared_ptr<Backend> primary, std::vector<std::shared_ptr<Backend>> replicas);

  StoreKind kind() const override { return StoreKind::SqlReadReplicas; }
  Result<bool> get(uint8_t subspace, ByteView key, const ValueFn& found) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView from, ByteView to) override;
  // Runs on the chosen replica and, when it fails there, once more from the
  // start of the range on the primary.
  Result<void> iterate(const IterateParams& params, const ScanFn& fn) override;
  Result<void> write(const BatchChunk& chunk, AssignedIds& ids) override;
  Result<Rows> query(std::string_view sql, std::vector<Value> params) override;

  SqlReadReplicaStore(std::shared_ptr<Backend> primary, std::vector<std::shared_ptr<Backend>> replicas)
      : reads_(std::move(primary), std::move(replicas)) {}

  // The primary (which holds, for instance, the search tables).
  const std::shared_ptr<Backend>& primary() const { return reads_.primary(); }

 private:
  // Runs `op` on the next replica, then on the primary.
  template <class Op>
  auto read(Op&& op);

  generic::store::ReplicaReads<std::shared_ptr<Backend>> reads_;
};

}  // namespace v1::store
