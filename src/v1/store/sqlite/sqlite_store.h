// SqliteStore: the SQLite back end of a version 1 `Store`. One database
// file, one table per subspace named by its letter (table_definitions.h),
// SQL texts built once at opening (v1/store/sql_texts.h), a bounded
// connection pool whose connections each cache their prepared statements, and three permit
// pools bounding the blocking work done on callers' threads:
//
//   blocking  4·W′ permits: range scans, multi-range reads, lookup queries
//   jobs      W′ permits:   point reads, range deletes, blob reads and writes
//   writes    W′ permits:   one per chunk-write attempt
//
// with W′ = max(W, 4) (settings.h). A chunk is written in one "BEGIN
// IMMEDIATE" transaction; a database busy or locked at its begin or commit
// is retried with randomised back-off, and after the retry budget the write
// fails with "Database is locked".
//
// A store opened read-only (immutable, query-only connections) reads like a
// read-write one; every write, delete and blob write fails with
// "store.sqlite-error".
//
// Thread-safe: every operation borrows its own pooled connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/sql/sqlite_pool.h"
#include "generic/store/worker_bound.h"
#include "v1/store/backend.h"
#include "v1/store/sqlite/settings.h"
#include "v1/store/sqlite/statements.h"

namespace v1::store::sqlite {

// The busy retry of chunk writes: give up when the attempt counter is above
// `max_counter` or `budget` has passed since the write began; wait `delay`
// of the attempt counter between attempts.
struct BusyRetry {
  uint32_t max_counter = 23;
  std::chrono::milliseconds budget{10'000};
  std::function<std::chrono::microseconds(uint32_t attempt)> delay;  // default: codec::retry_delay
};

class SqliteStore final : public Backend {
 public:
  // Opens (creating when missing) the database for reading and writing.
  // Errors: "Failed to build connection pool: {}".
  static std::expected<std::shared_ptr<SqliteStore>, std::string> open(const SqliteSettings& settings);

  // Opens an existing database read-only and immutable. Errors: "SQLite
  // database {} not found", "... resolves to a non UTF-8 path", "... has a {}
  // file that was not checkpointed; ...", "Failed to build connection pool: {}".
  static std::expected<std::shared_ptr<SqliteStore>, std::string> open_read_only(const SqliteSettings& settings);

  StoreKind kind() const override { return StoreKind::Sqlite; }

  // --- Backend -------------------------------------------------------------------
  // The value column's bytes (BLOB or TEXT); on the key-only tables b and i,
  // which have no value column, an entry reads as an empty value.
  Result<bool> get(uint8_t subspace, ByteView key, const ValueFn& found) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  // The INTEGER under the key; 0 when absent.
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView from, ByteView to) override;
  Result<void> iterate(const IterateParams& params, const ScanFn& fn) override;
  // Writes one chunk with the busy retry (see BusyRetry).
  Result<void> write(const BatchChunk& chunk, AssignedIds& ids) override;
  Result<Rows> query(std::string_view sql, std::vector<Value> params) override;

  // --- SQLite only ---------------------------------------------------------------
  // Creates the 26 subspace tables that are missing, in subspace order.
  Result<void> create_tables();

  // Blobs in table 't'. `get_blob` reads bytes [start, end) clamped to the
  // blob (start 0 with end UINT64_MAX is the whole blob); absent when the key
  // has no row. `delete_blob` tells whether a row was deleted.
  Result<std::optional<Bytes>> get_blob(ByteView key, uint64_t start, uint64_t end) override;
  Result<void> put_blob(ByteView key, ByteView bytes) override;
  Result<bool> delete_blob(ByteView key) override;

  // Reads every range of the list in list order, each ascending and whole
  // (limit and direction are not honoured), with one permit, one connection
  // and one statement. The subspace and the values flag come from the first
  // range. `sink` answers as a scan callback does.
  Result<void> read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink);

  // One attempt at writing a chunk in one transaction: committed, or busy
  // when the database was busy or locked at begin or commit. Restores `ids`
  // to `checkpoint` first.
  enum class Attempt : uint8_t { Committed, Busy };
  Result<Attempt> write_chunk(const BatchChunk& chunk, AssignedIds& ids, const AssignedIds::Checkpoint& checkpoint);

  // --- introspection and tuning ---------------------------------------------------
  bool read_only() const { return read_only_; }
  uint32_t workers() const { return workers_; }
  std::size_t max_connections() const { return pool_.max_size(); }
  const SqliteStatementTable& statements() const { return *statements_; }
  // Replaces the busy retry (tests shorten its waits).
  void set_busy_retry(BusyRetry retry) { busy_retry_ = std::move(retry); }

  SqliteStore(platform::sql::SqlitePool pool, uint32_t workers, bool read_only);

 private:
  Result<platform::sql::PooledConnection> connection() const;
  // A place in `bound`, waiting in line for a permit unless this thread
  // already runs a job of it (a scan callback reading the same store); a
  // stop of `stop` while waiting throws rt::Cancelled.
  Result<generic::store::WorkerBound::Hold> permit(generic::store::WorkerBound& bound, std::stop_token stop = {}) const;

  platform::sql::SqlitePool pool_;
  std::shared_ptr<const SqliteStatementTable> statements_;
  uint32_t workers_ = 4;  // W′
  bool read_only_ = false;
  mutable generic::store::WorkerBound blocking_permits_;
  mutable generic::store::WorkerBound job_permits_;
  mutable generic::store::WorkerBound write_permits_;
  BusyRetry busy_retry_;
};

}  // namespace v1::store::sqlite
