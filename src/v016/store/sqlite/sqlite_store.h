// SqliteStore: the SQLite back end of a version 0.16 `Store`. One database
// file with one table per subspace (tables.h), a bounded connection pool
// whose connections each cache up to 16 prepared statements, and a worker
// bound: every blocking job runs on the caller's thread while it holds one
// of the store's worker permits, as many as the store has worker threads
// (at least 4), so at most that many jobs touch the file at once.
//
// A read-write store runs in WAL mode; a chunk write is one "BEGIN
// IMMEDIATE" transaction, all or nothing. A store opened read-only refuses
// writes through its connections (query_only, and an immutable or read-only
// opening), not through a flag of its own.
//
// Every failure of the back end is "store.sqlite-error" with `reason`;
// writes and range deletes add the `causedBy` of the failing step. A job
// that ends without a result is "server.thread-error", reason "channel
// closed".
//
// Thread-safe: every job borrows its own pooled connection.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/sql/sqlite_connection.h"
#include "platform/sql/sqlite_pool.h"
#include "v016/store/backend.h"
#include "v016/store/sqlite/settings.h"
#include "v016/store/sqlite/worker_bound.h"

namespace v016::store::sqlite {

// The URI of a database opened immutable: "file://" (or "file:" for a
// relative path), the path with every byte but A-Z a-z 0-9 - . / _ ~
// percent-encoded as "%" and two upper-case hex digits, then "?immutable=1".
std::string immutable_uri(std::string_view path);

// The connection pool of a store: `pool_max_connections` connections, all
// opened when the pool is built (which waits up to the connection time-out
// for them), checked at checkout; idle ones are closed after 600 s and any
// after 1800 s by a maintenance every 30 s that reopens up to the size.
// Failed openings are logged at error level.
platform::sql::SqlitePool::Options pool_options(const SqliteSettings& settings, platform::sql::SqlitePool::Opener open);

class SqliteStore final : public Backend {
 public:
  // The prepared statements each connection keeps.
  static constexpr std::size_t kStatementCache = 16;

  // Opens (creating a missing file) `settings.path` as configured for
  // reading and writing. Errors: "Failed to build connection pool: {}",
  // "Failed to build worker pool: {}".
  static std::expected<std::shared_ptr<SqliteStore>, std::string> open(const SqliteSettings& settings);

  // A store opened read-only, and whether a "-wal" file lay beside the
  // database (then the plain path is opened; otherwise an immutable URI).
  struct ReadOnly {
    std::shared_ptr<SqliteStore> store;
    bool wal_present = false;
  };
  // Errors: "SQLite database {} not found", "SQLite database {} resolves to
  // a non UTF-8 path", and those of open().
  static std::expected<ReadOnly, std::string> open_read_only(const SqliteSettings& settings);

  // Runs the set-up batch of a new connection of a read-write or read-only
  // store.
  static std::expected<void, platform::sql::SqliteError> customize_connection(platform::sql::SqliteConnection& c,
                                                                              bool read_only);

  StoreKind kind() const override { return StoreKind::Sqlite; }

  // --- Backend ------------------------------------------------------------------
  // A reader's failure becomes "store.sqlite-error" whose reason is the
  // reader error's text.
  Result<bool> get_value(uint8_t subspace, ByteView key, const ValueReader& reader) override;
  Result<bool> exists(uint8_t subspace, ByteView key) override;
  // The INTEGER under the key; 0 when absent.
  Result<int64_t> get_counter(uint8_t subspace, ByteView key) override;
  Result<void> delete_range(uint8_t subspace, ByteView lower, ByteView upper) override;
  Result<void> iterate(const ScanRange& range, const IterateCallback& callback) override;
  Result<CommittedIds> write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) override;
  Result<LookupRows> query(std::string_view statement, std::span<const LookupValue> params) override;

  // --- SQLite only --------------------------------------------------------------
  // Creates every missing table, in table order, on the calling thread.
  Result<void> create_tables();

  // Blobs in table 't'. get_blob reads bytes [start, end) clamped to the
  // blob (start 0 with end UINT64_MAX is the whole blob); none when the key
  // has no row. delete_blob answers true whether or not a row was there.
  Result<std::optional<Bytes>> get_blob(ByteView key, uint64_t start, uint64_t end);
  Result<void> put_blob(ByteView key, ByteView bytes);
  Result<bool> delete_blob(ByteView key);

  // Runs `job` (returning a Result<T>) under one worker permit.
  template <class Job>
  auto run_on_pool(Job&& job) {
    return workers_.run(std::forward<Job>(job));
  }

  uint32_t worker_threads() const { return workers_.size(); }
  std::size_t max_connections() const { return pool_.max_size(); }
  std::size_t open_connections() const { return pool_.open_connections(); }

  SqliteStore(platform::sql::SqlitePool pool, uint32_t workers);

 private:
  static std::expected<std::shared_ptr<SqliteStore>, std::string> build(const SqliteSettings& settings, std::string name,
                                                                        int flags, bool read_only);
  Result<platform::sql::PooledConnection> connection() const;

  platform::sql::SqlitePool pool_;
  WorkerBound workers_;
};

}  // namespace v016::store::sqlite
