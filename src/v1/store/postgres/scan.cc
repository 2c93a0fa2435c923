// Range scans and multi-range reads: rows reach the callback in key order;
// keys-only scans and the key-only tables give empty values, the counter
// table gives its BIGINT as 8 bytes little-endian.
#include <string>

#include "platform/codec/fixed.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/postgres/sql.h"

namespace v1::store::postgres {
namespace {

using platform::sql::PgParam;
using platform::sql::PgResult;
using platform::sql::PgTransactionState;

// Hands the rows of `r` to `fn`. True when the callback asked to stop.
Result<bool> hand_rows(const PgResult& r, uint8_t subspace, bool values, const ScanFn& fn) {
  Bytes value;
  for (int i = 0; i < r.rows(); ++i) {
    const auto row = r.row(i);
    auto key = column_bytes(row, 0);
    if (!key) return std::unexpected(std::move(key.error()));
    value.clear();
    if (values && subspace == kCounterTable) {
      auto n = column_i64(row, 1);
      if (!n) return std::unexpected(std::move(n.error()));
      platform::codec::put_fixed_le<int64_t>(value, *n);
    } else if (values) {
      auto v = column_bytes(row, 1);
      if (!v) return std::unexpected(std::move(v.error()));
      value = std::move(*v);
    }
    auto more = fn(*key, value);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return true;
  }
  return false;
}

}  // namespace

Result<void> PostgresStore::iterate(const IterateParams& params, const ScanFn& fn) {
  if (params.limit && *params.limit == 0) return {};
  if (!has_table(params.subspace)) return std::unexpected(pg_error({"no table for the subspace", std::nullopt}));
  const bool values = params.values && !is_key_only(params.subspace);
  const std::string sql = texts::scan(params.subspace, values, params.ascending, params.limit.has_value());
  const std::string limit = params.limit ? std::to_string(*params.limit) : std::string();
  std::vector<PgParam> bound = {bytes_param(params.begin), bytes_param(params.end)};
  if (params.limit) bound.push_back(PgParam::text(limit));

  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  auto r = (*c)->exec(sql, bound);
  if (!r) return std::unexpected(pg_error(std::move(r.error())));
  auto handed = hand_rows(*r, params.subspace, values, fn);
  if (!handed) return std::unexpected(std::move(handed.error()));
  return {};
}

Result<void> PostgresStore::read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink) {
  if (ranges.empty()) return {};
  const IterateParams& head = ranges.front();
  if (!has_table(head.subspace)) return std::unexpected(pg_error({"no table for the subspace", std::nullopt}));
  const bool values = head.values && !is_key_only(head.subspace);
  const std::string sql = texts::scan(head.subspace, values, true, false);

  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  // A read given up midway is rolled back when the session goes back.
  c->set_state(PgTransactionState::Open);
  if (auto begin = (*c)->simple_query("START TRANSACTION ISOLATION LEVEL REPEATABLE READ"); !begin) {
    return std::unexpected(pg_error(std::move(begin.error())));
  }
  for (const IterateParams& range : ranges) {
    const PgParam bound[] = {bytes_param(range.begin), bytes_param(range.end)};
    auto r = (*c)->exec(sql, bound);
    if (!r) return std::unexpected(pg_error(std::move(r.error())));
    auto stopped = hand_rows(*r, head.subspace, values, sink);
    if (!stopped) return std::unexpected(std::move(stopped.error()));
    if (*stopped) break;
  }
  if (auto done = c->finish((*c)->simple_query("COMMIT")); !done) return std::unexpected(pg_error(done.error()));
  return {};
}

}  // namespace v1::store::postgres
