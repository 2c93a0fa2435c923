// EphemeralStore: the in-memory back end, over the shared snapshot storage
// (generic/store/memory_maps.h): one ordered map of key bytes to value
// bytes per subspace letter (created by the first write into it), keys in
// unsigned byte order. Reads and scans hold the shared lock while they run
// (their callbacks included), writes and range deletions the exclusive one.
//
// A write applies its operations in order and has no rollback: a failing
// operation (an assertion, a counter of the wrong length, a failing
// function) leaves the operations before it applied.
//
//   counter      := i64 as 8 bytes little-endian
//   change id    := counter in 'n' under account:u32be
#pragma once

#include <memory>
#include <optional>

#include "generic/store/memory_maps.h"
#include "v016/store/backend.h"
#include "v016/store/bytes.h"

namespace v016::store {

class EphemeralStore final : public Backend {
 public:
  using Map = generic::store::MemoryMaps::Map;

  static std::shared_ptr<EphemeralStore> create() { return std::make_shared<EphemeralStore>(); }

  StoreKind kind() const override { return StoreKind::InMemory; }
  Result<bool> get_value(uint8_t subspace, ByteView key, const ValueReader& reader) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView lower, ByteView upper) override;
  Result<void> iterate(const ScanRange& range, const IterateCallback& callback) override;
  Result<CommittedIds> write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) override;

  // Blobs in subspace 't' (key = blob key, value = the blob's stored
  // form), copied in and out; none of the three fails. get_blob answers the
  // whole value, none when absent; delete_blob answers true in every case.
  std::optional<Bytes> get_blob(ByteView key) const;
  void put_blob(ByteView key, ByteView bytes);
  bool delete_blob(ByteView key);

  // Whether a subspace has its map (for tests and diagnostics).
  bool has_subspace(uint8_t subspace) const;

 private:
  struct Writer;

  generic::store::MemoryMaps maps_;
};

}  // namespace v016::store
