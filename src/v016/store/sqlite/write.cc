// The chunk write: one "BEGIN IMMEDIATE" transaction on one pooled
// connection. The change ids of the chunk's accounts are taken first, from
// the counters of table 'n', then the operations run in order; the first
// failure rolls everything back, change-id counters included.
//
// Running state at the start:  account 4294967295, collection 255,
//                              document 4294967295, change id 0
// Change-id counter key ('n'): account:u32be
// Index key ('i'):             see operation.h
// Change-log key ('l'):        ChangeLogKey(current change id, account,
//                              the operation's collection)
#include "platform/sql/sqlite_column.h"
#include "platform/sql/sqlite_statement.h"
#include "v016/store/change_log.h"
#include "v016/store/sqlite/errors.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/sqlite/statements.h"
#include "generic/trc/location.h"

// A fixed location naming the line and the step there that failed, so that
// the preparation and the execution of one statement differ.
#define TW_SQLITE_AT(step) (::generic::trc::detail::strip_source_root(__FILE__ ":" TW_TRC_STR(__LINE__) " " step))

namespace v016::store::sqlite {
namespace {

using platform::sql::SqliteConnection;
using platform::sql::SqliteStatement;
using platform::sql::holds_bytes;

// Where a statement failed: while it was prepared, or bound and run.
struct Site {
  std::string_view prepare;
  std::string_view execute;
};
#define TW_SQLITE_SITE Site{TW_SQLITE_AT("prepare"), TW_SQLITE_AT("execute")}

// One parameter of a statement.
struct Param {
  ByteView bytes;
  std::optional<int64_t> number;  // bound as an integer when set
};

class ChunkWriter {
 public:
  ChunkWriter(SqliteConnection& c, bool has_changes) : c_(c), has_changes_(has_changes) {}

  bool assertion_failed() const { return assertion_failed_; }
  CommittedIds take_ids() { return std::move(ids_); }

  Result<void> take_change_ids(std::span<const uint32_t> accounts) {
    for (uint32_t account : accounts) {
      const Bytes key = ValueKey::serialize_key(ValueClass::ChangeIdCounter{}, account, 0, 0);
      auto next = returning(kTakeChangeId, 'n', {{key, {}}, {{}, 1}}, TW_SQLITE_SITE);
      if (!next) return std::unexpected(std::move(next.error()));
      ids_.ids.emplace_back(CommittedIds::ChangeId{static_cast<uint64_t>(*next), account});
    }
    return {};
  }

  Result<void> apply(const Operation& op) {
    if (const auto* a = std::get_if<Operation::AccountId>(&op.v)) {
      account_ = a->account_id;
      if (has_changes_) {
        auto id = ids_.change_id(account_);
        if (!id) return std::unexpected(std::move(id.error()));
        change_id_ = *id;
        ids_.current_change_id = *id;
      }
      return {};
    }
    if (const auto* c = std::get_if<Operation::Collection>(&op.v)) {
      collection_ = c->collection;
      return {};
    }
    if (const auto* d = std::get_if<Operation::DocumentId>(&op.v)) {
      document_ = d->document_id;
      return {};
    }
    if (const auto* as = std::get_if<Operation::AssertValue>(&op.v)) return check(*as);
    if (const auto* v = std::get_if<Operation::Value>(&op.v)) return change(*v);
    if (const auto* i = std::get_if<Operation::Index>(&op.v)) {
      const Bytes key = index_key(account_, collection_, i->field, i->key, document_);
      if (i->set) return run(kSetIndexKey, 'i', {{key, {}}}, TW_SQLITE_SITE);
      return run(kDeleteIndexKey, 'i', {{key, {}}}, TW_SQLITE_SITE);
    }
    const auto& log = std::get<Operation::Log>(op.v);
    const Bytes key = ChangeLogKey::serialize(change_id_, account_, log.collection);
    return run(kSetLog, 'l', {{key, {}}, {log.value, {}}}, TW_SQLITE_SITE);
  }

 private:
  Bytes key_of(const ValueClass& cls) const { return ValueKey::serialize_key(cls, account_, collection_, document_); }

  Result<SqliteStatement> prepare(std::string_view format, uint8_t letter, std::string_view at) {
    auto sql = table_sql(format, letter);
    if (!sql) return std::unexpected(std::move(sql.error()).caused_by(at));
    auto stmt = c_.prepare_cached(*sql);
    if (!stmt) return std::unexpected(sqlite_error_at(stmt.error(), at));
    return std::move(*stmt);
  }

  static std::expected<void, platform::sql::SqliteError> bind(SqliteStatement& stmt, std::initializer_list<Param> params) {
    int index = 1;
    for (const Param& p : params) {
      auto r = p.number ? stmt.bind_int64(index, *p.number) : stmt.bind_blob(index, p.bytes);
      if (!r) return r;
      ++index;
    }
    return {};
  }

  // Prepares, binds and runs a statement that returns no row.
  Result<void> run(std::string_view format, uint8_t letter, std::initializer_list<Param> params, Site site) {
    auto stmt = prepare(format, letter, site.prepare);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto r = bind(*stmt, params);
    if (r) r = stmt->run();
    if (!r) return std::unexpected(sqlite_error_at(r.error(), site.execute));
    return {};
  }

  // Runs a counter statement with "RETURNING v" and reads its INTEGER.
  Result<int64_t> returning(std::string_view format, uint8_t letter, std::initializer_list<Param> params, Site site) {
    auto stmt = prepare(format, letter, site.prepare);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto bound = bind(*stmt, params);
    if (!bound) return std::unexpected(sqlite_error_at(bound.error(), site.execute));
    auto step = stmt->step();
    if (!step) return std::unexpected(sqlite_error_at(step.error(), site.execute));
    if (*step != SqliteStatement::Step::Row) {
      return std::unexpected(sqlite_error_at("Query returned no rows", site.execute));
    }
    if (stmt->column_type(0) != SqliteStatement::Type::Integer) {
      return std::unexpected(sqlite_error_at(platform::sql::invalid_column_type(*stmt, 0), site.execute));
    }
    const int64_t value = stmt->column_int64(0);
    // Finish the statement so that the change is complete before the next.
    if (auto done = stmt->run(); !done) return std::unexpected(sqlite_error_at(done.error(), site.execute));
    return value;
  }

  // Reads the current value of a key and hands it (none when absent) to
  // `use` while the row's bytes are valid.
  template <class Use>
  Result<void> with_current(uint8_t letter, ByteView key, Site site, Use&& use) {
    auto stmt = prepare(kSelectValue, letter, site.prepare);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto b = stmt->bind_blob(1, key); !b) return std::unexpected(sqlite_error_at(b.error(), site.execute));
    auto step = stmt->step();
    if (!step) return std::unexpected(sqlite_error_at(step.error(), site.execute));
    if (*step == SqliteStatement::Step::Done) return use(std::optional<ByteView>());
    if (!holds_bytes(*stmt, 0)) {
      return std::unexpected(sqlite_error_at(platform::sql::invalid_column_type(*stmt, 0), site.execute));
    }
    return use(std::optional<ByteView>(stmt->column_bytes(0)));
  }

  Result<void> check(const Operation::AssertValue& as) {
    const Bytes key = key_of(as.cls);
    bool holds = false;
    auto read = with_current(as.cls.subspace(collection_), key, TW_SQLITE_SITE,
                             [&](std::optional<ByteView> current) -> Result<void> {
                               holds = as.condition.matches(current);
                               return {};
                             });
    if (!read) return read;
    if (holds) return {};
    assertion_failed_ = true;
    return std::unexpected(Error(v016::trc::StoreEvent::AssertValueFailed));
  }

  Result<void> change(const Operation::Value& op) {
    const uint8_t letter = op.cls.subspace(collection_);
    const Bytes key = key_of(op.cls);
    const ValueChange& change = op.change;
    if (const auto* set = std::get_if<ValueChange::Set>(&change.v)) {
      if (letter == 'b') return run(kSetBitmapKey, 'b', {{key, {}}}, TW_SQLITE_SITE);
      return run(kInsertOrReplace, letter, {{key, {}}, {set->value, {}}}, TW_SQLITE_SITE);
    }
    if (const auto* computed = std::get_if<ValueChange::SetAtCommit>(&change.v)) {
      auto bytes = computed->fn(ids_.current_change_id, ids_);
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      return run(kInsertOrReplace, letter, {{key, {}}, {*bytes, {}}}, TW_SQLITE_SITE);
    }
    if (const auto* merge = std::get_if<ValueChange::Merge>(&change.v)) {
      std::optional<MergeResult> decided;
      auto read = with_current(letter, key, TW_SQLITE_SITE, [&](std::optional<ByteView> current) -> Result<void> {
        auto r = merge->fn(ids_, current);
        if (!r) return std::unexpected(std::move(r.error()));
        decided = std::move(*r);
        return {};
      });
      if (!read) return read;
      switch (decided->kind) {
        case MergeResult::Kind::Update:
          return run(kInsertOrReplace, letter, {{key, {}}, {decided->bytes, {}}}, TW_SQLITE_SITE);
        case MergeResult::Kind::Delete:
          return run(kDeleteKey, letter, {{key, {}}}, TW_SQLITE_SITE);
        case MergeResult::Kind::Skip:
          return {};
      }
      return {};
    }
    if (const auto* add = std::get_if<ValueChange::AddCounter>(&change.v)) {
      if (add->amount >= 0) return run(kCounterAdd, letter, {{key, {}}, {{}, add->amount}}, TW_SQLITE_SITE);
      return run(kCounterSubtract, letter, {{{}, add->amount}, {key, {}}}, TW_SQLITE_SITE);
    }
    if (const auto* add = std::get_if<ValueChange::AddAndGetCounter>(&change.v)) {
      auto total = returning(kCounterAddReturning, letter, {{key, {}}, {{}, add->amount}}, TW_SQLITE_SITE);
      if (!total) return std::unexpected(std::move(total.error()));
      ids_.ids.emplace_back(CommittedIds::CounterValue{*total});
      return {};
    }
    return run(kDeleteKey, letter, {{key, {}}}, TW_SQLITE_SITE);
  }

  SqliteConnection& c_;
  bool has_changes_;
  bool assertion_failed_ = false;
  CommittedIds ids_;
  uint32_t account_ = 0xFFFFFFFF;
  uint8_t collection_ = 0xFF;
  uint32_t document_ = 0xFFFFFFFF;
  uint64_t change_id_ = 0;
};

}  // namespace

Result<CommittedIds> SqliteStore::write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) {
  return run_on_pool([&]() -> Result<CommittedIds> {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    SqliteConnection& conn = **c;
    if (auto begun = conn.exec("BEGIN IMMEDIATE"); !begun) {
      return std::unexpected(sqlite_error_at(begun.error(), TW_SQLITE_AT("begin")));
    }
    ChunkWriter writer(conn, !changed_accounts.empty());
    auto applied = writer.take_change_ids(changed_accounts);
    for (std::size_t i = 0; applied && i < ops.size(); ++i) applied = writer.apply(ops[i]);
    if (!applied && writer.assertion_failed()) {
      // The rollback decides the error of a failed assertion.
      if (auto rb = conn.exec("ROLLBACK"); !rb) {
        if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
        return std::unexpected(sqlite_error_at(rb.error(), TW_SQLITE_AT("rollback after a failed assertion")));
      }
      return std::unexpected(std::move(applied.error()).caused_by(TW_SQLITE_AT("assertion")));
    }
    if (!applied) {
      // SQLite may have rolled back by itself already.
      if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
      return std::unexpected(std::move(applied.error()));
    }
    if (auto committed = conn.exec("COMMIT"); !committed) {
      if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
      return std::unexpected(sqlite_error(committed.error()));
    }
    return writer.take_ids();
  });
}

}  // namespace v016::store::sqlite
