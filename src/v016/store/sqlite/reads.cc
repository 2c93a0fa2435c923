// Point reads, the range scan, the range delete and the blob table: each
// one job under a worker permit with one pooled connection and one cached
// statement, released before the job's result goes back to the caller.
#include "platform/sql/sqlite_column.h"
#include "platform/sql/sqlite_statement.h"
#include "v016/store/sqlite/errors.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/sqlite/statements.h"
#include "generic/trc/location.h"

namespace v016::store::sqlite {
namespace {

using platform::sql::PooledConnection;
using platform::sql::SqliteStatement;
using platform::sql::holds_bytes;
using platform::sql::invalid_column_type;

// The cached statement of `format` for the table `letter`.
Result<SqliteStatement> prepare(PooledConnection& c, std::string_view format, uint8_t letter) {
  auto sql = table_sql(format, letter);
  if (!sql) return std::unexpected(std::move(sql.error()));
  auto stmt = c->prepare_cached(*sql);
  if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
  return std::move(*stmt);
}

// Binds `key` as the only parameter and steps once: true at a row.
Result<bool> step_key(SqliteStatement& stmt, ByteView key) {
  if (auto b = stmt.bind_blob(1, key); !b) return std::unexpected(sqlite_error(b.error()));
  auto step = stmt.step();
  if (!step) return std::unexpected(sqlite_error(step.error()));
  return *step == SqliteStatement::Step::Row;
}

// Steps the bound scan and hands each row to `callback` until the rows end,
// the callback stops or fails, or a column is no BLOB or TEXT.
Result<void> hand_rows(SqliteStatement& stmt, bool values, const IterateCallback& callback) {
  for (;;) {
    auto step = stmt.step();
    if (!step) return std::unexpected(sqlite_error(step.error()));
    if (*step == SqliteStatement::Step::Done) return {};
    if (!holds_bytes(stmt, 0)) return std::unexpected(sqlite_error(std::string(kInvalidType)));
    const ByteView key = stmt.column_bytes(0);
    ByteView value;
    if (values) {
      if (!holds_bytes(stmt, 1)) return std::unexpected(sqlite_error(std::string(kInvalidType)));
      value = stmt.column_bytes(1);
    }
    auto more = callback(key, value);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return {};
  }
}

}  // namespace

Result<bool> SqliteStore::exists(uint8_t subspace, ByteView key) {
  return run_on_pool([&]() -> Result<bool> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto stmt = prepare(*c, kSelectExists, subspace);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    return step_key(*stmt, key);
  });
}

Result<int64_t> SqliteStore::get_counter(uint8_t subspace, ByteView key) {
  return run_on_pool([&]() -> Result<int64_t> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto stmt = prepare(*c, kSelectValue, subspace);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = step_key(*stmt, key);
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return 0;
    if (stmt->column_type(0) != SqliteStatement::Type::Integer) {
      return std::unexpected(sqlite_error(invalid_column_type(*stmt, 0)));
    }
    return stmt->column_int64(0);
  });
}

Result<bool> SqliteStore::get_value(uint8_t subspace, ByteView key, const ValueReader& reader) {
  return run_on_pool([&]() -> Result<bool> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto stmt = prepare(*c, kSelectValue, subspace);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = step_key(*stmt, key);
    if (!row || !*row) return row;
    if (!holds_bytes(*stmt, 0)) return std::unexpected(sqlite_error(invalid_column_type(*stmt, 0)));
    // The decoder's own event survives only in the reason text.
    if (auto decoded = reader(stmt->column_bytes(0)); !decoded) {
      return std::unexpected(sqlite_error(decoded.error().to_string()));
    }
    return true;
  });
}

Result<void> SqliteStore::iterate(const ScanRange& range, const IterateCallback& callback) {
  return run_on_pool([&]() -> Result<void> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto sql = scan_sql(range.subspace, range.values, range.ascending, range.first, range.limit);
    if (!sql) return std::unexpected(std::move(sql.error()));
    auto stmt = (*c)->prepare_cached(*sql);
    if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
    auto bound = stmt->bind_blob(1, range.begin);
    if (bound) bound = stmt->bind_blob(2, range.end);
    if (!bound) return std::unexpected(sqlite_error(bound.error()));
    return hand_rows(*stmt, range.values, callback);
  });
}

Result<void> SqliteStore::delete_range(uint8_t subspace, ByteView lower, ByteView upper) {
  return run_on_pool([&]() -> Result<void> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto sql = table_sql(kDeleteRange, subspace);
    if (!sql) return std::unexpected(std::move(sql.error()).caused_by(TW_TRC_LOCATION));
    auto stmt = (*c)->prepare_cached(*sql);
    if (!stmt) return std::unexpected(sqlite_error_at(stmt.error(), TW_TRC_LOCATION));
    auto done = stmt->bind_blob(1, lower);
    if (done) done = stmt->bind_blob(2, upper);
    if (done) done = stmt->run();
    if (!done) return std::unexpected(sqlite_error_at(done.error(), TW_TRC_LOCATION));
    return {};
  });
}

Result<std::optional<Bytes>> SqliteStore::get_blob(ByteView key, uint64_t start, uint64_t end) {
  return run_on_pool([&]() -> Result<std::optional<Bytes>> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto stmt = prepare(*c, kGetBlob, 't');
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = step_key(*stmt, key);
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::nullopt;
    if (!holds_bytes(*stmt, 0)) return std::unexpected(sqlite_error(invalid_column_type(*stmt, 0)));
    const ByteView blob = stmt->column_bytes(0);
    if (start == 0 && end == UINT64_MAX) return Bytes(blob.begin(), blob.end());
    const uint64_t stop = std::min<uint64_t>(end, blob.size());
    if (start >= stop) return Bytes{};
    return Bytes(blob.begin() + static_cast<std::ptrdiff_t>(start), blob.begin() + static_cast<std::ptrdiff_t>(stop));
  });
}

Result<void> SqliteStore::put_blob(ByteView key, ByteView bytes) {
  return run_on_pool([&]() -> Result<void> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto stmt = prepare(*c, kPutBlob, 't');
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto done = stmt->bind_blob(1, key);
    if (done) done = stmt->bind_blob(2, bytes);
    if (done) done = stmt->run();
    if (!done) return std::unexpected(sqlite_error(done.error()));
    return {};
  });
}

Result<bool> SqliteStore::delete_blob(ByteView key) {
  return run_on_pool([&]() -> Result<bool> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    auto stmt = prepare(*c, kDeleteBlob, 't');
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto done = stmt->bind_blob(1, key);
    if (done) done = stmt->run();
    if (!done) return std::unexpected(sqlite_error(done.error()));
    return true;
  });
}

}  // namespace v016::store::sqlite
