// Store: the handle through which every component reads and writes a
// version 1 data store. It names one back end (or none) and shares it when
// copied. Every operation dispatches to the back end and appends one
// `causedBy` pair naming its dispatch point to an error leaving it.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "v1/store/archive.h"
#include "v1/store/backend.h"
#include "v1/store/key_reader.h"
#include "v1/store/value_key.h"
#include "v1/store/write_batch.h"

namespace v1::store {

class Store {
 public:
  // A store of kind none: every operation fails with "store.not-configured".
  Store() = default;
  explicit Store(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

  StoreKind kind() const { return backend_ ? backend_->kind() : StoreKind::None; }
  const std::shared_ptr<Backend>& backend() const { return backend_; }

  // Point read: the value under `key` decoded by `decode(key bytes, value
  // bytes) -> Result<T>`, or nothing when no value is stored.
  template <class T, class Decode>
  Result<std::optional<T>> get_value(const ValueKey& key, Decode&& decode) const {
    return get_value<T>(RawKey{key.serialize(), key.subspace()}, std::forward<Decode>(decode));
  }
  template <class T, class Decode>
  Result<std::optional<T>> get_value(const RawKey& key, Decode&& decode) const {
    std::optional<T> out;
    auto found = get_raw(key.subspace, key.key, [&](ByteView value) -> Result<void> {
      auto decoded = decode(ByteView(key.key), value);
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      out = std::move(*decoded);
      return {};
    });
    if (!found) return std::unexpected(std::move(found.error()));
    return out;
  }

  // The instances of the point read.
  Result<std::optional<Archive>> get_archive(const ValueKey& key) const;
  Result<std::optional<VersionedBytes>> get_versioned_bytes(const ValueKey& key) const;
  Result<std::optional<registry::ObjectKey>> get_object_key(const ValueKey& key) const;
  Result<std::optional<uint32_t>> get_u32(const RawKey& key) const;

  Result<bool> exists(const ValueKey& key) const;
  Result<int64_t> get_counter(const ValueKey& key) const;
  // Removes every key of the start key's subspace in [start, end).
  Result<void> delete_range(const RawKey& start, const RawKey& end) const;
  // Calls `fn` once per entry of the range, in key order.
  Result<void> iterate(const IterateParams& params, const ScanFn& fn) const;
  Result<Rows> query(std::string_view sql, std::vector<Value> params) const;

  // Finishes `batch` and writes it chunk by chunk, each chunk in one
  // transaction; returns what the back end assigned. On failure the chunks
  // before the failing one stay written.
  Result<AssignedIds> commit(WriteBatch& batch) const;
  // Writes one chunk.
  Result<void> write(const BatchChunk& chunk, AssignedIds& ids) const;

 private:
  Result<bool> get_raw(uint8_t subspace, ByteView key, const ValueFn& found) const;

  std::shared_ptr<Backend> backend_;
};

}  // namespace v1::store
