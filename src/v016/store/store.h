// Store: the handle through which every component reaches a version 0.16
// data store. It names one back end (or none) and shares it when copied.
// Every read, range scan, range deletion and query dispatches to the back
// end and appends one causedBy pair naming its dispatch place to an error
// leaving it; writes return the back end's result unchanged.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "v016/store/archive.h"
#include "v016/store/backend.h"
#include "v016/store/value_class.h"
#include "v016/store/write_batch.h"

namespace v016::store {

// The range of one scan: every key of the subspace of `begin` (its class and
// collection) from the bytes of `begin` to those of `end`, both included.
struct IterateParams {
  ValueKey begin;
  ValueKey end;
  bool first = false;
  bool ascending = true;
  bool values = true;
  std::optional<std::size_t> limit;  // honoured by every back end here

  static IterateParams range(ValueKey begin, ValueKey end) { return {std::move(begin), std::move(end), false, true, true, std::nullopt}; }
  IterateParams&& descending() && {
    ascending = false;
    return std::move(*this);
  }
  IterateParams&& keys_only() && {
    values = false;
    return std::move(*this);
  }
  IterateParams&& only_first() && {
    first = true;
    return std::move(*this);
  }
  IterateParams&& with_limit(std::size_t n) && {
    limit = n;
    return std::move(*this);
  }
};

class Store {
 public:
  // A store of kind none: every operation fails with "store.not-configured".
  Store() = default;
  explicit Store(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

  StoreKind kind() const { return backend_ ? backend_->kind() : StoreKind::None; }
  const std::shared_ptr<Backend>& backend() const { return backend_; }

  // Point read: the value under the key decoded by
  // `read(key bytes, value bytes) -> Result<T>`; none when nothing is stored.
  template <class T, class Read>
  Result<std::optional<T>> get_value(const ValueKey& key, Read&& read) const {
    return get_value<T>(RawKey{key.subspace(), key.serialize()}, std::forward<Read>(read));
  }
  template <class T, class Read>
  Result<std::optional<T>> get_value(const RawKey& key, Read&& read) const {
    std::optional<T> out;
    auto found = get_raw(key.subspace, key.key, [&](ByteView value) -> Result<void> {
      auto decoded = read(ByteView(key.key), value);
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      out = std::move(*decoded);
      return {};
    });
    if (!found) return std::unexpected(std::move(found.error()));
    return out;
  }

  // The common instances of the point read.
  Result<std::optional<Archive>> get_archive(const ValueKey& key) const;
  Result<std::optional<Bytes>> get_bytes(const RawKey& key) const;
  Result<std::optional<uint32_t>> get_u32(const RawKey& key) const;
  Result<std::optional<uint64_t>> get_u64(const ValueKey& key) const;

  Result<bool> exists(const ValueKey& key) const;
  Result<int64_t> get_counter(const ValueKey& key) const;

  // Removes every key of the lower bound's subspace in [lower, upper).
  Result<void> delete_range(const ValueKey& lower, const ValueKey& upper) const;
  Result<void> delete_range(const RawKey& lower, const RawKey& upper) const;

  // Calls `callback` once per key of the range, in scan order.
  Result<void> iterate(const IterateParams& params, const IterateCallback& callback) const;

  // Runs an SQL statement on the SQL back ends.
  Result<LookupRows> query(std::string_view statement, std::vector<LookupValue> params) const;

  // Writes one chunk of a batch.
  Result<CommittedIds> write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) const;
  // Serialises the batch's changes and writes it chunk by chunk; the first
  // failure ends the writing and the chunks before it stay written.
  Result<std::vector<CommittedIds>> commit(WriteBatch& batch) const;

 private:
  Result<bool> get_raw(uint8_t subspace, ByteView key, const ValueReader& reader) const;

  std::shared_ptr<Backend> backend_;
};

}  // namespace v016::store
