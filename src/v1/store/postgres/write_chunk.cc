// The chunk write (see postgres_store.h): reservations, reads under lock,
// then the chunk's statements and COMMIT, each group sent as one pipeline,
// with the retry of the failures another transaction causes.
#include <chrono>
#include <deque>
#include <map>

#include "platform/codec/fixed.h"
#include "rt/sleep.h"
#include "v1/store/chunk_walk.h"
#include "v1/store/codec/retry_delay.h"
#include "v1/store/commit_counters.h"
#include "v1/store/index_key.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/postgres/sql.h"
#include "v1/store/subspace.h"
#include "v1/store/value_key.h"

namespace v1::store::postgres {
namespace {

using platform::sql::PgError;
using platform::sql::PgParam;
using platform::sql::PgResult;
using platform::sql::PgStatement;
using platform::sql::PgTransactionState;

// A statement of a pipeline with the bytes of its parameters.
struct OwnedStatement {
  std::string sql;
  std::vector<std::string> values;
  std::vector<bool> binary;
};

std::string as_text(ByteView bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

class Statements {
 public:
  std::size_t add(std::string sql) {
    list_.push_back(OwnedStatement{std::move(sql), {}, {}});
    return list_.size() - 1;
  }
  Statements& bytes(ByteView b) {
    list_.back().values.push_back(as_text(b));
    list_.back().binary.push_back(true);
    return *this;
  }
  Statements& integer(int64_t n) {
    list_.back().values.push_back(std::to_string(n));
    list_.back().binary.push_back(false);
    return *this;
  }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }

  std::vector<std::expected<PgResult, PgError>> run(platform::sql::PgConnection& c) const {
    std::vector<PgStatement> views;
    views.reserve(list_.size());
    for (const OwnedStatement& s : list_) {
      PgStatement v{s.sql, {}};
      for (std::size_t i = 0; i < s.values.size(); ++i) {
        v.params.push_back(s.binary[i] ? PgParam::bytes(s.values[i]) : PgParam::text(s.values[i]));
      }
      views.push_back(std::move(v));
    }
    return c.pipeline(views);
  }

 private:
  std::deque<OwnedStatement> list_;
};

// A key with its subspace letter first, as the known values are filed.
std::string filed(uint8_t subspace, ByteView key) {
  std::string out(1, static_cast<char>(subspace));
  out += as_text(key);
  return out;
}

std::string read_for_update(uint8_t subspace) {
  if (is_key_only(subspace)) {
    return std::string("SELECT 1 FROM ") + static_cast<char>(subspace) + " WHERE k = $1 FOR UPDATE";
  }
  return texts::get_value_for_update(subspace);
}

Result<int64_t> returned_counter(const PgResult& r) {
  if (r.rows() == 0) return std::unexpected(pg_error(PgError{"Query returned no rows", std::nullopt}));
  return column_i64(r.row(0), 0);
}

using Outcome = PostgresStore::AttemptResult;

Outcome final_error(Error e) { return std::unexpected(std::variant<Error, PgError>(std::move(e))); }
Outcome client_error(PgError e) { return std::unexpected(std::variant<Error, PgError>(std::move(e))); }

// Walks the chunk's operations with their selectors, calling `fn` with
// each one that is not a selector.
template <class Fn>
Result<void> walk(const BatchChunk& chunk, AssignedIds& ids, Fn&& fn) {
  ChunkSelectors sel;
  for (const Operation& op : chunk.ops) {
    auto selected = sel.select(op, chunk, ids);
    if (!selected) return std::unexpected(std::move(selected.error()));
    if (*selected) continue;
    if (auto r = fn(op, sel); !r) return r;
  }
  return {};
}

Bytes value_key(const ValueClass& cls, const ChunkSelectors& sel) {
  Bytes key;
  ValueKey::serialize(cls, key, sel.account, sel.collection, sel.document, false);
  return key;
}

}  // namespace

PostgresStore::AttemptResult PostgresStore::write_attempt(const BatchChunk& chunk, AssignedIds& ids) {
  const bool reserves = !chunk.changed.empty() || !chunk.id_requests.empty() || !chunk.limited.empty();
  if (!reserves && chunk.ops.empty()) return {};
  auto taken = connection();
  if (!taken) return final_error(std::move(taken.error()));
  platform::sql::PgPooledConnection& c = *taken;
  bool begun = false;
  // Whatever ends the attempt early rolls its transaction back without
  // waiting; a session whose ROLLBACK cannot be started is closed, and so
  // is one whose earlier holder's ROLLBACK failed.
  auto give_up = [&](Outcome outcome) -> Outcome {
    const auto* failure = outcome ? nullptr : std::get_if<PgError>(&outcome.error());
    if (failure && failure->deferred_rollback) {
      c.set_state(PgTransactionState::Broken);
    } else if (begun) {
      c.set_state(c->start_deferred_rollback() ? PgTransactionState::Idle : PgTransactionState::Broken);
    }
    return outcome;
  };

  // 1. The transaction's start and the reservations.
  Statements first;
  first.add("BEGIN ISOLATION LEVEL READ COMMITTED");
  Bytes key;
  for (const ChangeIdRequest& r : chunk.changed) {
    key.clear();
    change_id_counter_key(r, key);
    first.add(texts::add_counter_returning(kSubspaceCounter));
    first.bytes(key).integer(1);
  }
  for (const IdRequest& r : chunk.id_requests) {
    key.clear();
    id_request_counter_key(r, key);
    first.add(texts::add_counter_returning(kSubspaceCounter));
    first.bytes(key).integer(r.count);
  }
  for (const QuotaUpdate& q : chunk.limited) {
    first.add(texts::add_counter_returning(kSubspaceCounter));
    first.bytes(q.key.bytes()).integer(q.amount);
  }
  c.set_state(PgTransactionState::Broken);
  begun = true;
  {
    auto answers = first.run(*c);
    for (auto& a : answers) {
      if (!a) return give_up(client_error(std::move(a.error())));
    }
    std::size_t at = 1;
    for (const ChangeIdRequest& r : chunk.changed) {
      auto next = returned_counter(*answers[at++]);
      if (!next) return give_up(final_error(std::move(next.error())));
      ids.change_ids.push_back(ChangeIdEntry{r.account_id, r.collection, static_cast<uint64_t>(*next)});
    }
    for (const IdRequest& r : chunk.id_requests) {
      auto next = returned_counter(*answers[at++]);
      if (!next) return give_up(final_error(std::move(next.error())));
      ids.assign_range(r.slot, r.count, static_cast<uint32_t>(*next));
    }
    for (const QuotaUpdate& q : chunk.limited) {
      auto next = returned_counter(*answers[at++]);
      if (!next) return give_up(final_error(std::move(next.error())));
      if (*next > q.limit) return give_up(final_error(quota_error(q, *next - q.amount)));
    }
  }

  // 2. The keys merges and assertions look at, read under lock.
  std::map<std::string, std::optional<Bytes>> known;
  Statements reads;
  std::vector<std::string> read_order;
  auto collected = walk(chunk, ids, [&](const Operation& op, const ChunkSelectors& sel) -> Result<void> {
    const ValueClass* cls = nullptr;
    if (const auto* as = std::get_if<OpAssertValue>(&op)) cls = &as->value_class;
    if (const auto* v = std::get_if<OpValue>(&op); v && std::holds_alternative<OpMerge>(v->op)) cls = &v->value_class;
    if (cls == nullptr) return {};
    const Bytes k = value_key(*cls, sel);
    std::string name = filed(cls->subspace(), k);
    if (known.emplace(name, std::nullopt).second) {
      reads.add(read_for_update(cls->subspace()));
      reads.bytes(k);
      read_order.push_back(std::move(name));
    }
    return {};
  });
  if (!collected) return give_up(final_error(std::move(collected.error())));
  if (!reads.empty()) {
    auto answers = reads.run(*c);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (!answers[i]) return give_up(client_error(std::move(answers[i].error())));
      const PgResult& r = *answers[i];
      if (r.rows() == 0) continue;
      const uint8_t subspace = static_cast<uint8_t>(read_order[i][0]);
      if (is_key_only(subspace)) {
        known[read_order[i]] = Bytes{};
      } else if (subspace == kCounterTable) {
        auto n = column_i64(r.row(0), 0);
        if (!n) return give_up(final_error(std::move(n.error())));
        Bytes le;
        platform::codec::put_fixed_le<int64_t>(le, *n);
        known[read_order[i]] = std::move(le);
      } else {
        auto b = column_bytes(r.row(0), 0);
        if (!b) return give_up(final_error(std::move(b.error())));
        known[read_order[i]] = std::move(*b);
      }
    }
  }

  // 3. The chunk's statements in order, then COMMIT.
  Statements writes;
  std::vector<std::size_t> add_and_gets;
  auto note = [&](uint8_t subspace, ByteView k, std::optional<Bytes> value) {
    if (auto it = known.find(filed(subspace, k)); it != known.end()) it->second = std::move(value);
  };
  auto set_value = [&](uint8_t subspace, ByteView k, ByteView bytes) {
    if (is_key_only(subspace)) {
      writes.add(texts::insert_key(subspace));
      writes.bytes(k);
    } else {
      writes.add(texts::upsert_value(subspace));
      writes.bytes(k).bytes(bytes);
    }
    note(subspace, k, Bytes(bytes.begin(), bytes.end()));
  };
  auto delete_value = [&](uint8_t subspace, ByteView k) {
    writes.add(texts::delete_key(subspace));
    writes.bytes(k);
    note(subspace, k, std::nullopt);
  };
  auto built = walk(chunk, ids, [&](const Operation& op, const ChunkSelectors& sel) -> Result<void> {
    if (const auto* as = std::get_if<OpAssertValue>(&op)) {
      const auto& current = known.at(filed(as->value_class.subspace(), value_key(as->value_class, sel)));
      const bool holds = current ? as->assertion.matches(*current) : as->assertion.kind == AssertValue::Kind::Absent;
      if (!holds) return std::unexpected(assert_value_failed().caused_by(TW_TRC_LOCATION));
      return {};
    }
    if (const auto* v = std::get_if<OpValue>(&op)) {
      const uint8_t subspace = v->value_class.subspace();
      if (!has_table(subspace)) return std::unexpected(pg_error(PgError{"no table for the subspace", std::nullopt}));
      const Bytes k = value_key(v->value_class, sel);
      auto bytes = materialize(v->op, ids);
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      if (*bytes) {
        set_value(subspace, k, **bytes);
        return {};
      }
      if (const auto* merge = std::get_if<OpMerge>(&v->op)) {
        const std::optional<Bytes> current = known.at(filed(subspace, k));
        auto result = merge->fn(current ? std::optional<ByteView>(*current) : std::nullopt, ids);
        if (!result) return std::unexpected(std::move(result.error()));
        switch (result->action) {
          case MergeResult::Action::Keep: return {};
          case MergeResult::Action::Delete:
            if (current) delete_value(subspace, k);
            return {};
          case MergeResult::Action::Set: set_value(subspace, k, result->bytes); return {};
        }
        return {};
      }
      if (std::holds_alternative<OpClear>(v->op)) {
        delete_value(subspace, k);
        return {};
      }
      if (const auto* add = std::get_if<OpAddAndGet>(&v->op)) {
        add_and_gets.push_back(writes.add(texts::add_counter_returning(subspace)));
        writes.bytes(k).integer(add->delta);
        return {};
      }
      const int64_t delta = std::get<OpAdd>(v->op).delta;
      if (delta >= 0) {
        writes.add(texts::add_counter(subspace));
        writes.bytes(k).integer(delta);
      } else {
        // A negative delta never creates a counter.
        writes.add(texts::add_counter_existing(subspace));
        writes.integer(delta).bytes(k);
      }
      return {};
    }
    if (const auto* ix = std::get_if<OpIndex>(&op)) {
      Bytes k;
      IndexKey{sel.account, sel.collection, ix->field, ix->value, sel.document}.serialize(k);
      if (ix->set) {
        writes.add(texts::insert_key(kSubspaceIndex));
        writes.bytes(k);
      } else {
        delete_value(kSubspaceIndex, k);
      }
      return {};
    }
    if (const auto* log = std::get_if<OpLog>(&op)) {
      const LogEntry entry = log_entry(*log, sel.account, ids);
      set_value(kSubspaceLog, entry.key, entry.value);
      return {};
    }
    if (const auto* range = std::get_if<OpDeleteRange>(&op)) {
      if (!has_table(range->subspace)) {
        return std::unexpected(pg_error(PgError{"no table for the subspace", std::nullopt}));
      }
      writes.add(texts::delete_range(range->subspace));
      writes.bytes(range->from).bytes(range->to);
      // Keys read under lock inside the range are gone for later checks.
      const std::string from = filed(range->subspace, range->from);
      const std::string to = filed(range->subspace, range->to);
      for (auto it = known.lower_bound(from); it != known.end() && it->first < to; ++it) it->second.reset();
      return {};
    }
    return {};
  });
  if (!built) return give_up(final_error(std::move(built.error())));
  writes.add("COMMIT");
  auto answers = writes.run(*c);
  for (auto& a : answers) {
    if (!a) return give_up(client_error(std::move(a.error())));
  }
  for (std::size_t at : add_and_gets) {
    auto n = returned_counter(*answers[at]);
    if (!n) return give_up(final_error(std::move(n.error())));
    ids.last_counter = *n;
  }
  begun = false;
  c.set_state(PgTransactionState::Idle);
  return {};
}

Result<void> PostgresStore::write(const BatchChunk& chunk, AssignedIds& ids) {
  const AssignedIds::Checkpoint checkpoint = ids.checkpoint();
  const auto started = std::chrono::steady_clock::now();
  for (uint32_t attempt = 0;; ++attempt) {
    ids.restore(checkpoint);
    auto outcome = write_attempt(chunk, ids);
    if (outcome) return {};
    if (auto* e = std::get_if<Error>(&outcome.error())) return std::unexpected(std::move(*e));
    PgError& failure = std::get<PgError>(outcome.error());
    const std::string code = failure.server ? failure.server->code : std::string();
    const bool unique = code == "23505";
    // A session whose earlier holder's ROLLBACK failed is closed: the next
    // attempt takes another.
    const bool retryable =
        failure.deferred_rollback || is_retryable_read_error(failure) || code == "40001" || code == "40P01";
    if (!unique && !retryable) return std::unexpected(pg_error(std::move(failure)));
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    if (attempt > retry_.max_counter || elapsed.count() > retry_.budget_seconds) {
      if (unique) return std::unexpected(assert_value_failed().reason("Unique violation").caused_by(TW_TRC_LOCATION));
      return std::unexpected(pg_error(std::move(failure)).ctx(trc::Key::Attempt, trc::Value::uint(attempt + 1)));
    }
    const auto wait = retry_.delay ? retry_.delay(attempt) : codec::retry_delay(attempt);
    rt::sleep_for(wait, {});
  }
}

}  // namespace v1::store::postgres
