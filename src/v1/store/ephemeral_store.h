// EphemeralStore: the in-memory back end, over the shared snapshot storage
// (generic/store/memory_maps.h): one ordered map per subspace letter, keys
// in unsigned byte order.
//
// A chunk is applied to copies of the subspace maps it touches and the
// copies are published only when the whole chunk succeeded, so a failed
// chunk (an assertion, a quota, a merge error) leaves nothing behind.
#pragma once

#include <memory>
#include <vector>

#include "generic/store/memory_maps.h"
#include "v1/store/backend.h"
#include "v1/store/bytes.h"

namespace v1::store {

class EphemeralStore final : public Backend {
 public:
  using Map = generic::store::MemoryMaps::Map;

  static std::shared_ptr<EphemeralStore> create() { return std::make_shared<EphemeralStore>(); }

  StoreKind kind() const override { return StoreKind::InMemory; }
  Result<bool> get(uint8_t subspace, ByteView key, const ValueFn& found) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView from, ByteView to) override;
  Result<void> iterate(const IterateParams& params, const ScanFn& fn) override;
  Result<void> write(const BatchChunk& chunk, AssignedIds& ids) override;

  // Every range of the list, in list order, from one snapshot of the first
  // range's subspace, so a write that lands meanwhile is seen by none of
  // them. Of each range only begin and end count; the stored value is
  // always handed over. A range whose begin lies after its end yields
  // nothing.
  Result<void> read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink) const;

  // The number of entries of a subspace (for tests and diagnostics).
  std::size_t size(uint8_t subspace) const { return maps_.size(subspace); }

 private:
  generic::store::MemoryMaps maps_;
};

}  // namespace v1::store
