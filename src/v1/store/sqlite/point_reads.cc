// Point reads (existence, counter, value), the range delete and the blob
// jobs: each borrows a job permit and a pooled connection, runs one cached
// statement of the subspace's table and gives everything back before it
// returns.
#include <limits>

#include "platform/try.h"
#include "v1/store/sqlite/errors.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store::sqlite {
namespace {

using platform::sql::SqliteStatement;

// The statement texts of the subspace's table.
struct Texts {
  const SqliteStatementTable* table;
  uint8_t subspace;
  const std::string& operator[](Statement s) const { return table->text(subspace, s); }
};

Result<Texts> statements_of(const SqliteStatementTable& table, uint8_t subspace) {
  if (!has_subspace_table(subspace)) return std::unexpected(sqlite_error("no table for the subspace"));
  return Texts{&table, subspace};
}

// A statement run with one key bound, standing on its first row if it has
// one.
struct KeyedRead {
  SqliteStatement stmt;
  bool row = false;
};

// Prepares `sql` on `c`, binds `key` to its first parameter and takes one
// step.
Result<KeyedRead> read_by_key(platform::sql::SqliteConnection& c, const std::string& sql, ByteView key) {
  auto stmt = c.prepare_cached(sql);
  if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
  if (auto b = stmt->bind_blob(1, key); !b) return std::unexpected(sqlite_error(b.error()));
  auto step = stmt->step();
  if (!step) return std::unexpected(sqlite_error(step.error()));
  return KeyedRead{std::move(*stmt), *step == SqliteStatement::Step::Row};
}

}  // namespace

Result<bool> SqliteStore::get(uint8_t subspace, ByteView key, const ValueFn& found) {
  TW_TRY(auto set, statements_of(*statements_, subspace));
  TW_TRY(auto held, permit(job_permits_));
  // The key-only tables have no value column: an entry there reads as an
  // empty value.
  const bool key_only = subspace == 'b' || subspace == 'i';
  std::optional<Bytes> value;
  {
    TW_TRY(auto c, connection());
    TW_TRY(auto read, read_by_key(*c, set[key_only ? kSelectExists : kSelectValue], key));
    if (read.row && key_only) {
      value.emplace();
    } else if (read.row) {
      if (!holds_bytes(read.stmt, 0)) return std::unexpected(sqlite_error(invalid_column_type(read.stmt, 0)));
      auto bytes = read.stmt.column_bytes(0);
      value.emplace(bytes.begin(), bytes.end());
    }
    // The statement and the connection go back before the value is decoded.
  }
  held.release();
  if (!value) return false;
  if (auto r = found(*value); !r) return std::unexpected(std::move(r.error()));
  return true;
}

Result<bool> SqliteStore::exists(uint8_t subspace, ByteView key) {
  TW_TRY(auto set, statements_of(*statements_, subspace));
  TW_TRY(auto held, permit(job_permits_));
  TW_TRY(auto c, connection());
  TW_TRY(auto read, read_by_key(*c, set[kSelectExists], key));
  return read.row;
}

Result<int64_t> SqliteStore::get_counter(uint8_t subspace, ByteView key) {
  TW_TRY(auto set, statements_of(*statements_, subspace));
  TW_TRY(auto held, permit(job_permits_));
  TW_TRY(auto c, connection());
  TW_TRY(auto read, read_by_key(*c, set[kSelectValue], key));
  if (!read.row) return 0;
  if (read.stmt.column_type(0) != SqliteStatement::Type::Integer) {
    return std::unexpected(sqlite_error(invalid_column_type(read.stmt, 0)));
  }
  return read.stmt.column_int64(0);
}

Result<void> SqliteStore::delete_range(uint8_t subspace, ByteView from, ByteView to) {
  TW_TRY(auto set, statements_of(*statements_, subspace));
  TW_TRY(auto held, permit(job_permits_));
  TW_TRY(auto c, connection());
  auto stmt = c->prepare_cached(set[kDeleteRange]);
  if (!stmt) return std::unexpected(sqlite_error_at(stmt.error(), TW_TRC_LOCATION));
  auto run = stmt->bind_blob(1, from);
  if (run) run = stmt->bind_blob(2, to);
  if (run) run = stmt->run();
  if (!run) return std::unexpected(sqlite_error_at(run.error(), TW_TRC_LOCATION));
  return {};
}

Result<std::optional<Bytes>> SqliteStore::get_blob(ByteView key, uint64_t start, uint64_t end) {
  TW_TRY(auto set, statements_of(*statements_, 't'));
  TW_TRY(auto held, permit(job_permits_));
  TW_TRY(auto c, connection());
  TW_TRY(auto read, read_by_key(*c, set[kSelectValue], key));
  if (!read.row) return std::optional<Bytes>();
  if (!holds_bytes(read.stmt, 0)) return std::unexpected(sqlite_error(invalid_column_type(read.stmt, 0)));
  const ByteView blob = read.stmt.column_bytes(0);
  if (start == 0 && end == std::numeric_limits<uint64_t>::max()) return Bytes(blob.begin(), blob.end());
  const uint64_t stop = std::min<uint64_t>(end, blob.size());
  if (start >= stop) return Bytes{};
  return Bytes(blob.begin() + static_cast<std::ptrdiff_t>(start), blob.begin() + static_cast<std::ptrdiff_t>(stop));
}

Result<void> SqliteStore::put_blob(ByteView key, ByteView bytes) {
  TW_TRY(auto set, statements_of(*statements_, 't'));
  TW_TRY(auto held, permit(job_permits_));
  TW_TRY(auto c, connection());
  auto stmt = c->prepare_cached(set[kUpsert]);
  if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
  auto run = stmt->bind_blob(1, key);
  if (run) run = stmt->bind_blob(2, bytes);
  if (run) run = stmt->run();
  if (!run) return std::unexpected(sqlite_error(run.error()));
  return {};
}

Result<bool> SqliteStore::delete_blob(ByteView key) {
  TW_TRY(auto set, statements_of(*statements_, 't'));
  TW_TRY(auto held, permit(job_permits_));
  TW_TRY(auto c, connection());
  auto stmt = c->prepare_cached(set[kDeleteKey]);
  if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
  auto run = stmt->bind_blob(1, key);
  if (run) run = stmt->run();
  if (!run) return std::unexpected(sqlite_error(run.error()));
  return c->changes() > 0;
}

}  // namespace v1::store::sqlite
