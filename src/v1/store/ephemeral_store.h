// EphemeralStore: the in-memory back end. One ordered map per subspace
// letter, keys in unsigned byte order, behind one reader-writer lock.
//
// A chunk is applied to copies of the subspace maps it touches and the
// copies are swapped in only when the whole chunk succeeded, so a failed
// chunk (an assertion, a quota, a merge error) leaves nothing behind.
#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "v1/store/backend.h"
#include "v1/store/bytes.h"

namespace v1::store {

class EphemeralStore final : public Backend {
 public:
  using Map = std::map<Bytes, Bytes, KeyLess>;

  static std::shared_ptr<EphemeralStore> create() { return std::make_shared<EphemeralStore>(); }

  StoreKind kind() const override { return StoreKind::InMemory; }
  Result<bool> get(uint8_t subspace, ByteView key, const ValueFn& found) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView from, ByteView to) override;
  Result<void> iterate(const IterateParams& params, const ScanFn& fn) override;
  Result<void> write(const BatchChunk& chunk, AssignedIds& ids) override;

  // The number of entries of a subspace (for tests and diagnostics).
  std::size_t size(uint8_t subspace) const;

 private:
  const Map* find(uint8_t subspace) const;

  mutable std::shared_mutex mutex_;
  std::unordered_map<uint8_t, std::shared_ptr<const Map>> maps_;
};

}  // namespace v1::store
