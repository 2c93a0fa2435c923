// Range scans and multi-range reads: rows reach the callback in key order;
// keys-only scans and the key-only tables give empty values, the counter
// table gives its BIGINT as 8 bytes little-endian.
#include <algorithm>
#include <string>

#include "platform/codec/fixed.h"
#include "v1/store/codec/retry_state.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/postgres/sql.h"
#include "v1/store/sql_texts.h"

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
  using codec::PageLimit;
  PageLimit page = PageLimit::unlimited();
  if (params.limit) {
    page = PageLimit::counted(static_cast<uint32_t>(std::min<std::size_t>(*params.limit, UINT32_MAX)));
  } else if (params.page_size) {
    page = PageLimit::growing(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{*params.page_size} + 1, UINT32_MAX)));
  }
  uint32_t attempts = 0;
  Bytes begin = params.begin;
  Bytes end = params.end;
  Bytes last;
  bool resume = false;

  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  for (;;) {
    const std::optional<uint32_t> rows = page.rows();
    std::optional<uint64_t> w;
    if (rows) w = std::min<uint64_t>(uint64_t{*rows} + (resume ? 1 : 0), UINT32_MAX);
    const std::string limit_text = w ? std::to_string(*w) : std::string();
    std::vector<PgParam> bound = {bytes_param(begin), bytes_param(end)};
    if (w) bound.push_back(PgParam::text(limit_text));
    if (scan_observer_) scan_observer_(w ? std::optional<uint32_t>(static_cast<uint32_t>(*w)) : std::nullopt);
    auto r = (*c)->exec(texts::scan(params.subspace, values, params.ascending, w.has_value()), bound);
    if (!r) {
      const bool timed_out = r.error().server && r.error().server->code == "57014";
      if (!timed_out) return std::unexpected(pg_error(std::move(r.error())));
      // Nothing of this statement was accepted: shrink the page or wait.
      const bool again = codec::RetryState::shrink_or_wait(page, attempts, 1000, 10, {}, retry_.delay);
      if (!again) return std::unexpected(pg_error(std::move(r.error())));
      continue;
    }
    bool accepted = false;
    bool done = false;
    Bytes value;
    for (int i = 0; i < r->rows() && !done; ++i) {
      const auto row = r->row(i);
      auto key = column_bytes(row, 0);
      if (!key) return std::unexpected(std::move(key.error()));
      // A resumed statement starts with the last accepted key again.
      if (i == 0 && resume && *key == last) continue;
      value.clear();
      if (values && params.subspace == kCounterTable) {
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
      if (!*more) return {};
      accepted = true;
      if (page.tag == PageLimit::Tag::Counted) {
        if (--page.a == 0) return {};
      }
      last = std::move(*key);
    }
    if (accepted) attempts = 0;
    if (!w || static_cast<uint64_t>(r->rows()) < *w) return {};
    if (!accepted) return {};
    page.after_full_page();
    if (params.ascending) {
      begin = last;
    } else {
      end = last;
    }
    resume = true;
  }
}

Result<void> PostgresStore::read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink) {
  if (ranges.empty()) return {};
  const IterateParams& head = ranges.front();
  if (!has_table(head.subspace)) return std::unexpected(pg_error({"no table for the subspace", std::nullopt}));
  const bool values = head.values && !is_key_only(head.subspace);
  const bool single_keys =
      std::all_of(ranges.begin(), ranges.end(), [](const IterateParams& r) { return r.begin == r.end; });

  // The statements: single keys 4096 at a time through one array
  // parameter; ranges 64 at a time, their conditions joined with OR.
  struct Batch {
    std::string sql;
    std::vector<std::string> owned;
    std::vector<PgParam> params;
    std::size_t size = 0;
  };
  std::vector<Batch> batches;
  if (single_keys) {
    constexpr std::size_t kPage = 4096;
    for (std::size_t at = 0; at < ranges.size(); at += kPage) {
      const std::size_t n = std::min(kPage, ranges.size() - at);
      std::vector<ByteView> keys;
      keys.reserve(n);
      for (std::size_t i = at; i < at + n; ++i) keys.push_back(ranges[i].begin);
      Batch b;
      b.sql = texts::get_keys(head.subspace, values);
      b.owned.push_back(bytea_array(keys));
      b.size = n;
      batches.push_back(std::move(b));
    }
  } else {
    // Joined with OR, ranges come back in key order: that is their list
    // order only when they ascend without overlapping; other lists are read
    // range by range, each whole.
    bool ascending = true;
    for (std::size_t i = 1; i < ranges.size() && ascending; ++i) {
      ascending = key_less(ranges[i - 1].end, ranges[i].begin);
    }
    const std::size_t kBatch = ascending ? 64 : 1;
    for (std::size_t at = 0; at < ranges.size(); at += kBatch) {
      const std::size_t n = std::min(kBatch, ranges.size() - at);
      Batch b;
      b.sql = multi_range_query(head.subspace, values, n);
      for (std::size_t i = at; i < at + n; ++i) {
        b.params.push_back(bytes_param(ranges[i].begin));
        b.params.push_back(bytes_param(ranges[i].end));
      }
      b.size = n;
      batches.push_back(std::move(b));
    }
  }
  for (Batch& b : batches) {
    for (const std::string& o : b.owned) b.params.push_back(PgParam::text(o));
  }

  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  const bool transaction = batches.size() > 1;
  if (transaction) {
    // A read given up midway is rolled back when the session goes back.
    c->set_state(PgTransactionState::Open);
    if (auto begin = (*c)->simple_query("START TRANSACTION ISOLATION LEVEL REPEATABLE READ"); !begin) {
      return std::unexpected(pg_error(std::move(begin.error())));
    }
  }
  for (const Batch& b : batches) {
    if (scan_observer_) scan_observer_(static_cast<uint32_t>(b.size));
    auto r = (*c)->exec(b.sql, b.params);
    if (!r) return std::unexpected(pg_error(std::move(r.error())));
    auto stopped = hand_rows(*r, head.subspace, values, sink);
    if (!stopped) return std::unexpected(std::move(stopped.error()));
    if (*stopped) break;
  }
  if (transaction) {
    if (auto done = c->finish((*c)->simple_query("COMMIT")); !done) return std::unexpected(pg_error(done.error()));
  }
  return {};
}

}  // namespace v1::store::postgres
