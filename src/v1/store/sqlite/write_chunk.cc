// The chunk write: one "BEGIN IMMEDIATE" transaction per attempt on one
// pooled connection. Id reservations are drawn from the counter table first
// (change ids, then id ranges, then limited counters), then the operations
// run in order, and "COMMIT" ends it. A database busy or locked at the begin
// or the commit makes the attempt report Busy; `write` retries those with
// randomised back-off until its budget is spent.
#include <chrono>

#include "rt/sleep.h"
#include "v1/store/chunk_walk.h"
#include "v1/store/commit_counters.h"
#include "v1/store/index_key.h"
#include "v1/store/codec/retry_delay.h"
#include "v1/store/sqlite/errors.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/subspace.h"
#include "v1/store/value_key.h"

namespace v1::store::sqlite {
namespace {

using platform::sql::SqliteConnection;
using platform::sql::SqliteStatement;

// The location that "Database is locked" names.
constexpr std::string_view kLockedLocation = "vendor/v1/crates/store/src/backend/sqlite/write:36";

bool key_only_table(uint8_t subspace) { return subspace == 'b' || subspace == 'i'; }

class ChunkWriter {
 public:
  ChunkWriter(SqliteConnection& c, const SqliteStatementTable& table, const BatchChunk& chunk, AssignedIds& ids)
      : c_(c), table_(table), chunk_(chunk), ids_(ids) {}

  Result<void> reservations();
  Result<void> apply(const Operation& op);

 private:
  Result<SqliteStatement> prepare(uint8_t subspace, Statement s, std::string_view location) {
    if (!has_subspace_table(subspace)) {
      return std::unexpected(sqlite_error("no table for the subspace").caused_by(location));
    }
    auto stmt = c_.prepare_cached(table_.text(subspace, s));
    if (!stmt) return std::unexpected(sqlite_error_at(stmt.error(), location));
    return std::move(*stmt);
  }

  // Runs statement `s` with the key (and, when given, the value bytes).
  Result<void> run(uint8_t subspace, Statement s, ByteView key, const ByteView* value, std::string_view at_prepare,
                   std::string_view at_run) {
    auto stmt = prepare(subspace, s, at_prepare);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto r = stmt->bind_blob(1, key);
    if (r && value != nullptr) r = stmt->bind_blob(2, *value);
    if (r) r = stmt->run();
    if (!r) return std::unexpected(sqlite_error_at(r.error(), at_run));
    return {};
  }

  // Statement 7: adds `amount` to the counter under `key` (created with it
  // when missing) and returns the new value.
  Result<int64_t> add_and_get(ByteView key, int64_t amount, std::string_view at_prepare, std::string_view at_run) {
    auto stmt = prepare(kSubspaceCounter, kAddReturning, at_prepare);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto r = stmt->bind_blob(1, key);
    if (r) r = stmt->bind_int64(2, amount);
    if (!r) return std::unexpected(sqlite_error_at(r.error(), at_run));
    auto step = stmt->step();
    if (!step) return std::unexpected(sqlite_error_at(step.error(), at_run));
    if (*step == SqliteStatement::Step::Done) {
      return std::unexpected(sqlite_error("Query returned no rows").caused_by(at_run));
    }
    if (stmt->column_type(0) != SqliteStatement::Type::Integer) {
      return std::unexpected(sqlite_error(invalid_column_type(*stmt, 0)).caused_by(at_run));
    }
    const int64_t value = stmt->column_int64(0);
    // Step past the row so the statement finishes its write.
    if (auto done = stmt->run(); !done) return std::unexpected(sqlite_error_at(done.error(), at_run));
    return value;
  }

  // Statement 0: the stored bytes under `key`, none without a row.
  Result<std::optional<Bytes>> read(uint8_t subspace, ByteView key, std::string_view at_prepare,
                                    std::string_view at_run) {
    auto stmt = prepare(subspace, kSelectValue, at_prepare);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto r = stmt->bind_blob(1, key); !r) return std::unexpected(sqlite_error_at(r.error(), at_run));
    auto step = stmt->step();
    if (!step) return std::unexpected(sqlite_error_at(step.error(), at_run));
    if (*step == SqliteStatement::Step::Done) return std::optional<Bytes>();
    if (!holds_bytes(*stmt, 0)) {
      return std::unexpected(sqlite_error(invalid_column_type(*stmt, 0)).caused_by(at_run));
    }
    const ByteView bytes = stmt->column_bytes(0);
    return std::optional<Bytes>(Bytes(bytes.begin(), bytes.end()));
  }

  Bytes value_key(const ValueClass& cls) const {
    Bytes key;
    ValueKey::serialize(cls, key, sel_.account, sel_.collection, sel_.document, false);
    return key;
  }

  Result<void> apply_value(const OpValue& v);

  SqliteConnection& c_;
  const SqliteStatementTable& table_;
  const BatchChunk& chunk_;
  AssignedIds& ids_;
  ChunkSelectors sel_;
};

Result<void> ChunkWriter::reservations() {
  if (chunk_.changed.empty() && chunk_.id_requests.empty() && chunk_.limited.empty()) return {};
  Bytes key;
  for (const ChangeIdRequest& c : chunk_.changed) {
    key.clear();
    change_id_counter_key(c, key);
    auto next = add_and_get(key, 1, TW_TRC_LOCATION, TW_TRC_LOCATION);
    if (!next) return std::unexpected(std::move(next.error()));
    ids_.change_ids.push_back(ChangeIdEntry{c.account_id, c.collection, static_cast<uint64_t>(*next)});
  }
  for (const IdRequest& r : chunk_.id_requests) {
    key.clear();
    id_request_counter_key(r, key);
    auto next = add_and_get(key, r.count, TW_TRC_LOCATION, TW_TRC_LOCATION);
    if (!next) return std::unexpected(std::move(next.error()));
    ids_.assign_range(r.slot, r.count, static_cast<uint32_t>(*next));
  }
  for (const QuotaUpdate& q : chunk_.limited) {
    const Bytes counter = q.key.bytes();
    auto next = add_and_get(counter, q.amount, TW_TRC_LOCATION, TW_TRC_LOCATION);
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next > q.limit) return std::unexpected(quota_error(q, *next - q.amount));
  }
  return {};
}

Result<void> ChunkWriter::apply_value(const OpValue& v) {
  const uint8_t subspace = v.value_class.subspace();
  const Bytes key = value_key(v.value_class);
  auto set = [&](ByteView bytes) -> Result<void> {
    if (key_only_table(subspace)) return run(subspace, kInsertKey, key, nullptr, TW_TRC_LOCATION, TW_TRC_LOCATION);
    return run(subspace, kUpsert, key, &bytes, TW_TRC_LOCATION, TW_TRC_LOCATION);
  };
  auto bytes = materialize(v.op, ids_);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (*bytes) return set(**bytes);
  if (const auto* merge = std::get_if<OpMerge>(&v.op)) {
    auto current = read(subspace, key, TW_TRC_LOCATION, TW_TRC_LOCATION);
    if (!current) return std::unexpected(std::move(current.error()));
    auto result = merge->fn(*current ? std::optional<ByteView>(**current) : std::nullopt, ids_);
    if (!result) return std::unexpected(std::move(result.error()));
    switch (result->action) {
      case MergeResult::Action::Keep: return {};
      case MergeResult::Action::Delete:
        return run(subspace, kDeleteKey, key, nullptr, TW_TRC_LOCATION, TW_TRC_LOCATION);
      case MergeResult::Action::Set: {
        const ByteView bytes = result->bytes;
        return run(subspace, kUpsert, key, &bytes, TW_TRC_LOCATION, TW_TRC_LOCATION);
      }
    }
    return {};
  }
  if (std::holds_alternative<OpClear>(v.op)) {
    return run(subspace, kDeleteKey, key, nullptr, TW_TRC_LOCATION, TW_TRC_LOCATION);
  }
  if (const auto* add = std::get_if<OpAddAndGet>(&v.op)) {
    // AddAndGet always reads its counter back through statement 7.
    auto stmt = prepare(subspace, kAddReturning, TW_TRC_LOCATION);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    constexpr std::string_view at_run = TW_TRC_LOCATION;
    auto r = stmt->bind_blob(1, key);
    if (r) r = stmt->bind_int64(2, add->delta);
    if (!r) return std::unexpected(sqlite_error_at(r.error(), at_run));
    auto step = stmt->step();
    if (!step) return std::unexpected(sqlite_error_at(step.error(), at_run));
    if (*step == SqliteStatement::Step::Done) return std::unexpected(sqlite_error("Query returned no rows").caused_by(at_run));
    if (stmt->column_type(0) != SqliteStatement::Type::Integer) {
      return std::unexpected(sqlite_error(invalid_column_type(*stmt, 0)).caused_by(at_run));
    }
    ids_.last_counter = stmt->column_int64(0);
    if (auto done = stmt->run(); !done) return std::unexpected(sqlite_error_at(done.error(), at_run));
    return {};
  }
  const int64_t delta = std::get<OpAdd>(v.op).delta;
  if (delta >= 0) {
    auto stmt = prepare(subspace, kAdd, TW_TRC_LOCATION);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto r = stmt->bind_blob(1, key);
    if (r) r = stmt->bind_int64(2, delta);
    if (r) r = stmt->run();
    if (!r) return std::unexpected(sqlite_error_at(r.error(), TW_TRC_LOCATION));
    return {};
  }
  auto stmt = prepare(subspace, kSubtract, TW_TRC_LOCATION);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  auto r = stmt->bind_int64(1, delta);
  if (r) r = stmt->bind_blob(2, key);
  if (r) r = stmt->run();
  if (!r) return std::unexpected(sqlite_error_at(r.error(), TW_TRC_LOCATION));
  return {};
}

Result<void> ChunkWriter::apply(const Operation& operation) {
  auto selected = sel_.select(operation, chunk_, ids_);
  if (!selected) return std::unexpected(std::move(selected.error()));
  if (*selected) return {};
  if (const auto* as = std::get_if<OpAssertValue>(&operation)) {
    auto current = read(as->value_class.subspace(), value_key(as->value_class), TW_TRC_LOCATION, TW_TRC_LOCATION);
    if (!current) return std::unexpected(std::move(current.error()));
    const bool holds = *current ? as->assertion.matches(**current) : as->assertion.kind == AssertValue::Kind::Absent;
    if (!holds) {
      if (auto rb = c_.exec("ROLLBACK"); !rb) return std::unexpected(sqlite_error_at(rb.error(), TW_TRC_LOCATION));
      return std::unexpected(assert_value_failed().caused_by(TW_TRC_LOCATION));
    }
  } else if (const auto* v = std::get_if<OpValue>(&operation)) {
    return apply_value(*v);
  } else if (const auto* ix = std::get_if<OpIndex>(&operation)) {
    Bytes key;
    IndexKey{sel_.account, sel_.collection, ix->field, ix->value, sel_.document}.serialize(key);
    return run(kSubspaceIndex, ix->set ? kInsertKey : kDeleteKey, key, nullptr, TW_TRC_LOCATION, TW_TRC_LOCATION);
  } else if (const auto* log = std::get_if<OpLog>(&operation)) {
    const LogEntry entry = log_entry(*log, sel_.account, ids_);
    const ByteView view = entry.value;
    return run(kSubspaceLog, kUpsert, entry.key, &view, TW_TRC_LOCATION, TW_TRC_LOCATION);
  } else if (const auto* range = std::get_if<OpDeleteRange>(&operation)) {
    const ByteView to = range->to;
    return run(range->subspace, kDeleteRange, range->from, &to, TW_TRC_LOCATION, TW_TRC_LOCATION);
  }
  return {};
}

}  // namespace

Result<SqliteStore::Attempt> SqliteStore::write_chunk(const BatchChunk& chunk, AssignedIds& ids,
                                                      const AssignedIds::Checkpoint& checkpoint) {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  SqliteConnection& conn = **c;
  if (auto begin = conn.exec("BEGIN IMMEDIATE"); !begin) {
    if (begin.error().busy_or_locked()) return Attempt::Busy;
    return std::unexpected(sqlite_error_at(begin.error(), TW_TRC_LOCATION));
  }
  ids.restore(checkpoint);

  ChunkWriter writer(conn, *statements_, chunk, ids);
  Result<void> applied = writer.reservations();
  for (std::size_t i = 0; applied && i < chunk.ops.size(); ++i) applied = writer.apply(chunk.ops[i]);
  if (!applied) {
    // Every failure but a failed assertion (which rolled back already)
    // leaves the transaction open here.
    if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
    return std::unexpected(std::move(applied.error()));
  }

  auto commit = conn.exec("COMMIT");
  if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
  if (commit) return Attempt::Committed;
  if (commit.error().busy_or_locked()) return Attempt::Busy;
  return std::unexpected(sqlite_error_at(commit.error(), TW_TRC_LOCATION));
}

Result<void> SqliteStore::write(const BatchChunk& chunk, AssignedIds& ids) {
  const AssignedIds::Checkpoint checkpoint = ids.checkpoint();
  const auto started = std::chrono::steady_clock::now();
  for (uint32_t attempt = 0;; ++attempt) {
    Result<Attempt> outcome;
    {
      auto held = permit(write_permits_);
      if (!held) return std::unexpected(std::move(held.error()));
      outcome = write_chunk(chunk, ids, checkpoint);
    }
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (*outcome == Attempt::Committed) return {};
    if (attempt > busy_retry_.max_counter || std::chrono::steady_clock::now() - started >= busy_retry_.budget) {
      return std::unexpected(Error(trc::StoreEvent::SqliteError).details("Database is locked").caused_by(kLockedLocation));
    }
    const auto wait = busy_retry_.delay ? busy_retry_.delay(attempt) : codec::retry_delay(attempt);
    rt::sleep_for(wait, {});
  }
}

}  // namespace v1::store::sqlite
