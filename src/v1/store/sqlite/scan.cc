// Range scans and multi-range reads: a blocking permit, one pooled
// connection and one cached statement per call; rows reach the callback as
// views of SQLite's row data.
//
// Value modes: 0 keys only (the callback gets an empty value), 1 the value
// column as bytes, 2 the counter table's INTEGER as eight bytes little-endian.
#include "platform/codec/fixed.h"
#include "v1/store/sqlite/errors.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store::sqlite {
namespace {

using platform::sql::SqliteStatement;

enum class ValueMode : uint8_t { None, Bytes, Counter };

ValueMode value_mode(bool values, uint8_t subspace) {
  if (!values) return ValueMode::None;
  return subspace == 'n' ? ValueMode::Counter : ValueMode::Bytes;
}

// Steps `stmt` (bound already) and hands each row to `fn` until the rows end,
// `fn` stops or `remaining` reaches 0. True when the callback asked to stop.
Result<bool> hand_rows(SqliteStatement& stmt, ValueMode mode, uint64_t& remaining, const ScanFn& fn) {
  Bytes counter;
  counter.reserve(8);
  for (;;) {
    auto step = stmt.step();
    if (!step) return std::unexpected(sqlite_error(step.error()));
    if (*step == SqliteStatement::Step::Done) return false;
    if (!holds_bytes(stmt, 0)) return std::unexpected(sqlite_error("Invalid type"));
    const ByteView key = stmt.column_bytes(0);
    ByteView value;
    if (mode == ValueMode::Bytes) {
      if (!holds_bytes(stmt, 1)) return std::unexpected(sqlite_error("Invalid type"));
      value = stmt.column_bytes(1);
    } else if (mode == ValueMode::Counter) {
      if (stmt.column_type(1) != SqliteStatement::Type::Integer) {
        return std::unexpected(sqlite_error(invalid_column_type(stmt, 1)));
      }
      counter.clear();
      platform::codec::put_fixed_le<int64_t>(counter, stmt.column_int64(1));
      value = counter;
    }
    --remaining;
    auto more = fn(key, value);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return true;
    if (remaining == 0) return true;
  }
}

}  // namespace

Result<void> SqliteStore::iterate(const IterateParams& params, const ScanFn& fn) {
  if (params.limit && *params.limit == 0) return {};
  if (!has_subspace_table(params.subspace)) return std::unexpected(sqlite_error("no table for the subspace"));
  const bool first = params.limit && *params.limit == 1;
  const std::string& sql = statements_->text(params.subspace, scan_statement(params.values, params.ascending, first));
  uint64_t remaining = params.limit ? static_cast<uint64_t>(*params.limit) : UINT64_MAX;
  const ValueMode mode = value_mode(params.values, params.subspace);

  auto held = permit(blocking_permits_);
  if (!held) return std::unexpected(std::move(held.error()));
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  auto stmt = (*c)->prepare_cached(sql);
  if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
  auto bound = stmt->bind_blob(1, params.begin);
  if (bound) bound = stmt->bind_blob(2, params.end);
  if (!bound) return std::unexpected(sqlite_error(bound.error()));
  auto r = hand_rows(*stmt, mode, remaining, fn);
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

Result<void> SqliteStore::read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink) {
  if (ranges.empty()) return {};
  const IterateParams& head = ranges.front();
  if (!has_subspace_table(head.subspace)) return std::unexpected(sqlite_error("no table for the subspace"));
  const std::string& sql = statements_->text(head.subspace, scan_statement(head.values, true, false));
  const ValueMode mode = value_mode(head.values, head.subspace);

  auto held = permit(blocking_permits_);
  if (!held) return std::unexpected(std::move(held.error()));
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  auto stmt = (*c)->prepare_cached(sql);
  if (!stmt) return std::unexpected(sqlite_error(stmt.error()));
  for (const IterateParams& range : ranges) {
    auto bound = stmt->bind_blob(1, range.begin);
    if (bound) bound = stmt->bind_blob(2, range.end);
    if (!bound) return std::unexpected(sqlite_error(bound.error()));
    uint64_t remaining = UINT64_MAX;
    auto stopped = hand_rows(*stmt, mode, remaining, sink);
    if (!stopped) return std::unexpected(std::move(stopped.error()));
    if (*stopped) return {};
    stmt->reset();
  }
  return {};
}

}  // namespace v1::store::sqlite
