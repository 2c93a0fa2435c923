// Backend: the abstract back end behind a version 0.16 Store handle, one
// subclass per kind (in-memory and the read-replica composite here; SQLite,
// PostgreSQL, MySQL and RocksDB in their own folders). The handle serializes
// keys, picks the subspace and adds the error context of its dispatch; a
// back end only does its own storage work.
//
// Keys never carry the subspace letter; the letter names the table, column
// family or ordered map.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "v016/store/bytes.h"
#include "v016/store/committed_ids.h"
#include "v016/store/lookup.h"
#include "v016/store/operation.h"

namespace v016::store {

enum class StoreKind : uint8_t {
  Sqlite = 0,
  PostgreSql = 1,
  MySql = 2,
  RocksDb = 3,
  InMemory = 4,
  SqlReadReplica = 5,
  None = 6,
};

std::string_view store_kind_name(StoreKind kind);

// One range scan with its bounds serialized: every key k of `subspace` with
// begin <= k <= end in key order. `first` delivers at most one key; `limit`
// bounds the keys delivered when `first` is not set. Without `values` a back
// end may pass empty values.
struct ScanRange {
  uint8_t subspace = 0;
  Bytes begin;
  Bytes end;
  bool first = false;
  bool ascending = true;
  bool values = true;
  std::optional<std::size_t> limit;
};

// Called once per key, one call at a time, possibly on another thread: true
// continues, false stops the scan with success, an error ends it and is
// returned unchanged. Key and value are lent for the call only.
using IterateCallback = std::function<Result<bool>(ByteView key, ByteView value)>;

// Called with the stored bytes of a point read while they are valid.
using ValueReader = std::function<Result<void>(ByteView value)>;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual StoreKind kind() const = 0;

  // Applies `reader` to the value under the key; false when there is none.
  virtual Result<bool> get_value(uint8_t subspace, ByteView key, const ValueReader& reader) = 0;
  virtual Result<bool> exists(uint8_t subspace, ByteView key) = 0;
  // The signed 64-bit counter under the key; 0 when absent.
  virtual Result<int64_t> get_counter(uint8_t subspace, ByteView key) = 0;
  // Removes every key k with lower <= k < upper.
  virtual Result<void> delete_range(uint8_t subspace, ByteView lower, ByteView upper) = 0;
  virtual Result<void> iterate(const ScanRange& range, const IterateCallback& callback) = 0;
  // Writes one chunk: every account of `changed_accounts` gets its next
  // change id first, then the operations are applied in order.
  virtual Result<CommittedIds> write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) = 0;
  // Runs an SQL statement; only the SQL back ends answer ("store.not-supported"
  // otherwise).
  virtual Result<LookupRows> query(std::string_view statement, std::span<const LookupValue> params);
};

// The stand-in of a back end that is not built yet: every operation fails
// with "store.not-supported" and details naming the missing back end.
class UnavailableBackend final : public Backend {
 public:
  explicit UnavailableBackend(StoreKind kind) : kind_(kind) {}
  StoreKind kind() const override { return kind_; }
  Result<bool> get_value(uint8_t, ByteView, const ValueReader&) override { return fail(); }
  Result<bool> exists(uint8_t, ByteView) override { return fail(); }
  Result<int64_t> get_counter(uint8_t, ByteView) override { return fail(); }
  Result<void> delete_range(uint8_t, ByteView, ByteView) override { return fail(); }
  Result<void> iterate(const ScanRange&, const IterateCallback&) override { return fail(); }
  Result<CommittedIds> write(std::span<const uint32_t>, std::span<const Operation>) override { return fail(); }
  Result<LookupRows> query(std::string_view, std::span<const LookupValue>) override { return fail(); }

 private:
  std::unexpected<Error> fail() const;
  StoreKind kind_;
};

}  // namespace v016::store
