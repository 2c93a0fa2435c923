// PostgresStore: the PostgreSQL back end of a version 1 `Store`. One table
// per subspace named by its letter (none for m and z), created by
// `create_tables`; every operation borrows a session of the store's pool
// (platform::sql::PgPool) and gives it back before it returns.
//
// A chunk is written in one READ COMMITTED transaction, in three pipelines:
//   1. the transaction's start and the id reservations (change ids, id
//      ranges, limited counters);
//   2. the reads, under lock (FOR UPDATE), of every key a merge or an
//      assertion of the chunk looks at (their keys may name documents whose
//      ids pipeline 1 assigned);
//   3. the chunk's statements in order, then COMMIT.
// In each pipeline every statement is sent before the first answer is read.
// Lock time-outs, serialization failures, deadlocks, cancelled statements,
// idle-in-transaction time-outs and a failed ROLLBACK left on the session by
// its earlier holder (that session is then closed) are retried (at most 25
// attempts and 9 whole seconds), as are unique violations, which at the end
// of the budget become "store.assert-value-failed" "Unique violation".
//
// Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/sql/pg_pool.h"
#include "v1/store/backend.h"
#include "v1/store/postgres/recycle.h"
#include "v1/store/search/search_filter.h"
#include "v1/store/value_class.h"

namespace v1::store::postgres {

struct PostgresSettings {
  std::string host;
  uint16_t port = 5432;
  std::string database;
  std::optional<std::string> user;
  std::optional<std::string> password;  // resolved already
  std::optional<std::string> options;
  bool use_tls = false;
  bool allow_invalid_certs = false;
  std::optional<std::chrono::milliseconds> connect_timeout;
  std::optional<uint64_t> pool_max_connections;
  RecyclingMethod recycling = RecyclingMethod::Fast;
};

// The write retry budget: give up when the attempt counter is above
// `max_counter` or more than `budget_seconds` whole seconds have passed.
struct WriteRetry {
  uint32_t max_counter = 23;
  int64_t budget_seconds = 9;
  std::function<std::chrono::microseconds(uint32_t attempt)> delay;  // default: codec::retry_delay
};

class PostgresStore final : public Backend {
 public:
  // Builds the pool; no session is opened, so an unreachable server still
  // opens and its first operation fails with "store.postgresql-error".
  static std::shared_ptr<PostgresStore> open(const PostgresSettings& settings);

  StoreKind kind() const override { return StoreKind::Postgres; }

  // On the key-only tables b and i an entry reads as an empty value; the
  // counter table's BIGINT reads (and scans) as 8 bytes little-endian.
  Result<bool> get(uint8_t subspace, ByteView key, const ValueFn& found) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView from, ByteView to) override;
  // A range scan: with a row limit or a page size the range is read in
  // pages, each next statement resuming at the last accepted key (which it
  // passes over), so no row is handed twice. A statement the server
  // cancelled, could not lock for or whose idle transaction it ended
  // (is_retryable_read_error) before any row of it was accepted goes to the
  // retry gate with pages of 1000 down to 10 rows; one after accepted rows
  // resumes at once.
  Result<void> iterate(const IterateParams& params, const ScanFn& fn) override;
  Result<void> write(const BatchChunk& chunk, AssignedIds& ids) override;
  // One statement with its arguments ($1, $2, ...; bytes in binary form,
  // the others as text the server converts); each row's columns by type:
  // integer and oid columns as integers, booleans, floating-point numbers,
  // byte strings, NULL as none, every other type as its text.
  Result<Rows> query(std::string_view sql, std::vector<Value> params) override;

  // Blobs in table 't'.
  Result<std::optional<Bytes>> get_blob(ByteView key, uint64_t start, uint64_t end) override;
  Result<void> put_blob(ByteView key, ByteView bytes) override;
  Result<bool> delete_blob(ByteView key) override;

  // Creates the subspace tables that are missing.
  Result<void> create_tables();

  // Creates the five search tables and their 27 indexes that are missing,
  // one statement after the other on one session.
  Result<void> create_search_tables();

  // Deletes the rows of the index's search table that `filters` select and
  // answers how many. One statement; when the server cancels it, times it
  // out or cannot lock, in chunks of 1000 rows, halved after each such
  // failure down to 10. Filters without a condition are refused: they would
  // empty the table.
  Result<uint64_t> unindex(SearchIndex index, const std::vector<search::SearchFilter>& filters);

  // Reads every range of the list in list order, each ascending and whole;
  // several statements run in one REPEATABLE READ transaction on one
  // session. The subspace and the values flag come from the first range.
  // Retryable failures (is_retryable_read_error) are retried with smaller
  // pages or batches, at last range by range through `iterate`; nothing is
  // handed over twice (read_ranges.cc).
  Result<void> read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink);

  std::size_t max_connections() const { return pool_.max_size(); }
  // Replaces the retry budget and waits of writes and of scans' gates
  // (tests shorten the waits).
  void set_write_retry(WriteRetry retry) { retry_ = std::move(retry); }
  // Called with the row limit of every scan statement before it runs (none
  // for a statement without limit); for tests.
  void set_scan_observer(std::function<void(std::optional<uint32_t>)> observer) {
    scan_observer_ = std::move(observer);
  }

  explicit PostgresStore(platform::sql::PgPool pool) : pool_(std::move(pool)) {}

  // One attempt at a chunk; a client error the caller may retry is given
  // back as the second alternative.
  using AttemptResult = std::expected<void, std::variant<Error, platform::sql::PgError>>;

 private:
  Result<platform::sql::PgPooledConnection> connection() const;
  AttemptResult write_attempt(const BatchChunk& chunk, AssignedIds& ids);

  platform::sql::PgPool pool_;
  WriteRetry retry_;
  std::function<void(std::optional<uint32_t>)> scan_observer_;
};

// The libpq connection parameters of a settings object (TLS: verify-full
// against the system CA bundle; with invalid certificates allowed,
// "require").
platform::sql::PgConnectParams connect_params(const PostgresSettings& settings);

}  // namespace v1::store::postgres
