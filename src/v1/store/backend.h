// Backend: the abstract back end behind a version 1 `Store` handle, one
// subclass per kind (in-memory here; SQLite, PostgreSQL, MySQL, RocksDB and
// the read-replica composite in their own folders). The handle does the
// dispatch and the error context; a back end only does its own storage work.
//
// Keys are passed without the subspace letter; the letter names the table,
// column family or map. Range scans are written once per back end over the
// caller's callback.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "v1/store/assigned_ids.h"
#include "v1/store/bytes.h"
#include "v1/store/operation.h"
#include "v1/store/store_error.h"
#include "v1/store/write_batch.h"

namespace v1::store {

enum class StoreKind : uint8_t {
  Sqlite = 0,
  Postgres = 1,
  Mysql = 2,
  RocksDb = 3,
  InMemory = 4,
  SqlReadReplicas = 5,
  None = 6,
};

// One range scan: every key k of `subspace` with begin <= k <= end (both
// inclusive), ascending or descending, at most `limit` entries.
struct IterateParams {
  uint8_t subspace = 0;
  Bytes begin;
  Bytes end;
  std::optional<std::size_t> limit;
  bool ascending = true;
  bool values = true;
  // Read in pages (where the back end pages): the first of page_size + 1
  // rows, each next one 4 times larger after a full page.
  std::optional<uint32_t> page_size;
};

// Called once per entry in key order: true continues, false stops the scan
// normally, an error ends it and is returned by the scan unchanged.
using ScanFn = std::function<Result<bool>(ByteView key, ByteView value)>;

// Called with the stored bytes of a point read while they are valid.
using ValueFn = std::function<Result<void>(ByteView value)>;

// One chunk of a write batch: views of the batch's lists between two commit
// points.
struct BatchChunk {
  std::optional<uint64_t> change_id;
  std::span<const ChangeIdRequest> changed;
  std::span<const IdRequest> id_requests;
  std::span<const QuotaUpdate> limited;
  std::span<const Operation> ops;
  uint8_t flag = 0;
};

// A typed value of a lookup query: Integer, Bool, Float, Text, Blob, Null.
using Value = std::variant<int64_t, bool, double, std::string, Bytes, std::monostate>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

// The kind's name in messages: "SQLite", "in-memory", ...
std::string_view store_kind_name(StoreKind kind);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual StoreKind kind() const = 0;

  // Calls `found` with the value stored under the key; false when none.
  virtual Result<bool> get(uint8_t subspace, ByteView key, const ValueFn& found) = 0;
  virtual Result<bool> exists(uint8_t subspace, ByteView key) = 0;
  // The signed 64-bit counter under the key (8 bytes little-endian where
  // stored as bytes); 0 when absent.
  virtual Result<int64_t> get_counter(uint8_t subspace, ByteView key) = 0;
  // Removes every key k with from <= k < to.
  virtual Result<void> delete_range(uint8_t subspace, ByteView from, ByteView to) = 0;
  virtual Result<void> iterate(const IterateParams& params, const ScanFn& fn) = 0;
  // Writes one chunk in one transaction, filling `ids`.
  virtual Result<void> write(const BatchChunk& chunk, AssignedIds& ids) = 0;
  // Runs an SQL statement; only the SQL back ends support it.
  virtual Result<Rows> query(std::string_view sql, std::vector<Value> params);

  // Blobs kept in the data store itself. `get_blob` reads bytes [start, end)
  // clamped to the blob (start 0 with end UINT64_MAX is the whole blob) and
  // is absent when the key has no blob; `delete_blob` tells whether one was
  // deleted. A back end without blob support answers "store.not-supported"
  // saying its blobs are not yet available.
  virtual Result<std::optional<Bytes>> get_blob(ByteView key, uint64_t start, uint64_t end);
  virtual Result<void> put_blob(ByteView key, ByteView bytes);
  virtual Result<bool> delete_blob(ByteView key);
};

}  // namespace v1::store
