// Multi-range reads: single keys through an array parameter in pages of
// 4096, ranges 64 to a statement with their conditions joined by OR; more
// than one statement runs in one REPEATABLE READ transaction.
//
// A statement the server cancels or cannot lock for (is_retryable_read_error)
// is retried: the pages and batches already handed over stay done, the
// transaction (if any) is rolled back, and the next attempt
//   - single keys: reads the keys left in pages of min(max(left / 2, 16),
//     512), halved after each further failure down to 16, then waits with
//     back-off (the paging read's gate), giving up after 24 waits;
//   - ranges: halves the batch; with one range left per statement the rest
//     is read range by range with the range scan, which has its own gate.
// The client reads a statement's rows whole, so a failed statement has
// handed nothing over and no key is handed over twice.
//
// A read the sink stops inside the transaction leaves it to the session's
// release, which rolls it back without waiting.
#include <algorithm>
#include <string>

#include "platform/codec/fixed.h"
#include "rt/sleep.h"
#include "v1/store/codec/retry_delay.h"
#include "v1/store/codec/retry_state.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/postgres/sql.h"
#include "v1/store/sql_texts.h"

namespace v1::store::postgres {
namespace {

using platform::sql::PgError;
using platform::sql::PgParam;
using platform::sql::PgPooledConnection;
using platform::sql::PgResult;
using platform::sql::PgTransactionState;

constexpr std::size_t kKeyPage = 4096;
constexpr std::size_t kRangeBatch = 64;
constexpr uint32_t kMaxWaits = 23;  // a counter above it gives up

enum class ValueMode : uint8_t { Keys, Bytes, Counter };

// Hands the rows of `r` to the sink. True when the sink asked to stop.
Result<bool> hand_rows(const PgResult& r, ValueMode mode, const ScanFn& sink) {
  Bytes value;
  for (int i = 0; i < r.rows(); ++i) {
    const auto row = r.row(i);
    auto key = column_bytes(row, 0);
    if (!key) return std::unexpected(std::move(key.error()));
    value.clear();
    if (mode == ValueMode::Counter) {
      auto n = column_i64(row, 1);
      if (!n) return std::unexpected(std::move(n.error()));
      platform::codec::put_fixed_le<int64_t>(value, *n);
    } else if (mode == ValueMode::Bytes) {
      auto v = column_bytes(row, 1);
      if (!v) return std::unexpected(std::move(v.error()));
      value = std::move(*v);
    }
    auto more = sink(*key, value);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return true;
  }
  return false;
}

// What one statement of a read came to.
struct ReadStep {
  enum class Kind : uint8_t { Exhausted, Stopped, Retry, Failed };
  Kind kind = Kind::Exhausted;
  std::optional<Error> error;  // Failed
  PgError retried;             // Retry
};

ReadStep read_step(PgPooledConnection& c, const std::string& sql, const std::vector<PgParam>& params, ValueMode mode,
              const ScanFn& sink) {
  auto r = c->exec(sql, params);
  if (!r) {
    if (is_retryable_read_error(r.error())) return ReadStep{ReadStep::Kind::Retry, {}, std::move(r.error())};
    return ReadStep{ReadStep::Kind::Failed, pg_error(std::move(r.error())), {}};
  }
  auto stopped = hand_rows(*r, mode, sink);
  if (!stopped) return ReadStep{ReadStep::Kind::Failed, std::move(stopped.error()), {}};
  return ReadStep{*stopped ? ReadStep::Kind::Stopped : ReadStep::Kind::Exhausted, {}, {}};
}

// Starts the REPEATABLE READ transaction. The session is marked Open first,
// so a read given up inside it is rolled back at release; when the start
// fails, the ROLLBACK is sent at once (Broken when it cannot be).
std::expected<void, PgError> begin_repeatable_read(PgPooledConnection& c) {
  c.set_state(PgTransactionState::Open);
  auto begun = c->simple_query("START TRANSACTION ISOLATION LEVEL REPEATABLE READ");
  if (begun) return {};
  c.set_state(c->start_deferred_rollback() ? PgTransactionState::Idle : PgTransactionState::Broken);
  return std::unexpected(std::move(begun.error()));
}

// Rolls the transaction back after a failed statement; its error when that
// fails (the session is then closed at release).
Result<void> roll_back_read(PgPooledConnection& c) {
  if (auto done = c.finish(c->simple_query("ROLLBACK")); !done) return std::unexpected(pg_error(done.error()));
  return {};
}

Result<void> commit_read(PgPooledConnection& c) {
  if (auto done = c.finish(c->simple_query("COMMIT")); !done) return std::unexpected(pg_error(done.error()));
  return {};
}

}  // namespace

Result<void> PostgresStore::read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink) {
  if (ranges.empty()) return {};
  const IterateParams& head = ranges.front();
  if (!has_table(head.subspace)) return std::unexpected(pg_error({"no table for the subspace", std::nullopt}));
  ValueMode mode = ValueMode::Keys;
  if (head.values && !is_key_only(head.subspace)) {
    mode = head.subspace == kCounterTable ? ValueMode::Counter : ValueMode::Bytes;
  }
  const auto wait = [this](uint32_t attempt) {
    rt::sleep_for(retry_.delay ? retry_.delay(attempt) : codec::retry_delay(attempt), {});
  };
  const bool single_keys =
      std::all_of(ranges.begin(), ranges.end(), [](const IterateParams& r) { return r.begin == r.end; });

  if (single_keys) {
    const std::string sql = texts::get_keys(head.subspace, mode != ValueMode::Keys);
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    codec::PageLimit page = codec::PageLimit::unlimited();  // pages of 4096 until a failure
    uint32_t attempts = 0;
    std::size_t done = 0;
    // The statement of keys [from, to).
    const auto read_page = [&](std::size_t from, std::size_t to) {
      std::vector<ByteView> keys;
      keys.reserve(to - from);
      for (std::size_t i = from; i < to; ++i) keys.push_back(ranges[i].begin);
      const std::string array = bytea_array(keys);
      if (scan_observer_) scan_observer_(static_cast<uint32_t>(to - from));
      return read_step(*c, sql, {PgParam::text(array)}, mode, sink);
    };
    for (;;) {
      const std::size_t limit = page.rows().value_or(kKeyPage);
      const std::size_t left_before = ranges.size() - done;
      ReadStep failed;
      if (left_before <= limit) {
        ReadStep step = read_page(done, ranges.size());
        if (step.kind == ReadStep::Kind::Exhausted || step.kind == ReadStep::Kind::Stopped) return {};
        if (step.kind == ReadStep::Kind::Failed) return std::unexpected(std::move(*step.error));
        failed = std::move(step);
      } else {
        if (auto begun = begin_repeatable_read(*c); !begun) {
          if (!is_retryable_read_error(begun.error()) || attempts > kMaxWaits) {
            return std::unexpected(pg_error(std::move(begun.error())));
          }
          wait(attempts++);
          continue;
        }
        bool retry = false;
        while (done < ranges.size()) {
          const std::size_t to = std::min(ranges.size(), done + limit);
          ReadStep step = read_page(done, to);
          if (step.kind == ReadStep::Kind::Stopped) return {};
          if (step.kind == ReadStep::Kind::Failed) return std::unexpected(std::move(*step.error));
          if (step.kind == ReadStep::Kind::Retry) {
            if (auto rolled = roll_back_read(*c); !rolled) return rolled;
            failed = std::move(step);
            retry = true;
            break;
          }
          done = to;
        }
        if (!retry) return commit_read(*c);
      }
      // Pages done in this attempt count as progress: try again at once.
      if (ranges.size() - done < left_before) {
        attempts = 0;
        continue;
      }
      const uint64_t requested = std::clamp<uint64_t>((ranges.size() - done) / 2, 16, 512);
      if (!codec::RetryState::shrink_or_wait(page, attempts, requested, 16, {}, retry_.delay)) {
        return std::unexpected(pg_error(std::move(failed.retried)));
      }
    }
  }

  // Joined with OR, ranges come back in key order: that is their list order
  // only when they ascend without overlapping; other lists are read range
  // by range, each whole.
  bool ascending = true;
  for (std::size_t i = 1; i < ranges.size() && ascending; ++i) {
    ascending = key_less(ranges[i - 1].end, ranges[i].begin);
  }
  std::size_t batch = ascending ? kRangeBatch : 1;
  std::size_t done = 0;
  {
    auto c = connection();
    if (!c) return std::unexpected(std::move(c.error()));
    uint32_t attempts = 0;
    // The statement of ranges [from, to).
    const auto read_batch = [&](std::size_t from, std::size_t to) {
      std::vector<PgParam> params;
      params.reserve(2 * (to - from));
      for (std::size_t i = from; i < to; ++i) {
        params.push_back(bytes_param(ranges[i].begin));
        params.push_back(bytes_param(ranges[i].end));
      }
      if (scan_observer_) scan_observer_(static_cast<uint32_t>(to - from));
      return read_step(*c, multi_range_query(head.subspace, mode != ValueMode::Keys, to - from), params, mode, sink);
    };
    for (;;) {
      const std::size_t left = ranges.size() - done;
      if (left == 0) return {};
      if (left <= batch) {
        ReadStep step = read_batch(done, ranges.size());
        if (step.kind == ReadStep::Kind::Exhausted || step.kind == ReadStep::Kind::Stopped) return {};
        if (step.kind == ReadStep::Kind::Failed) return std::unexpected(std::move(*step.error));
      } else {
        if (auto begun = begin_repeatable_read(*c); !begun) {
          if (!is_retryable_read_error(begun.error()) || attempts > kMaxWaits) {
            return std::unexpected(pg_error(std::move(begun.error())));
          }
          wait(attempts++);
          continue;
        }
        bool retry = false;
        while (done < ranges.size()) {
          const std::size_t to = std::min(ranges.size(), done + batch);
          ReadStep step = read_batch(done, to);
          if (step.kind == ReadStep::Kind::Stopped) return {};
          if (step.kind == ReadStep::Kind::Failed) return std::unexpected(std::move(*step.error));
          if (step.kind == ReadStep::Kind::Retry) {
            if (auto rolled = roll_back_read(*c); !rolled) return rolled;
            retry = true;
            break;
          }
          done = to;
        }
        if (!retry) return commit_read(*c);
      }
      // Smaller batches first; one range at a time goes on without the
      // session, range by range.
      const std::size_t n = std::min(ranges.size() - done, batch);
      if (n <= 1) break;
      batch = n / 2;
    }
  }
  for (std::size_t i = done; i < ranges.size(); ++i) {
    IterateParams one;
    one.subspace = head.subspace;
    one.begin = ranges[i].begin;
    one.end = ranges[i].end;
    one.values = mode != ValueMode::Keys;
    bool stopped = false;
    auto read = iterate(one, [&](ByteView key, ByteView value) -> Result<bool> {
      auto more = sink(key, value);
      if (more && !*more) stopped = true;
      return more;
    });
    if (!read) return read;
    if (stopped) return {};
  }
  return {};
}

}  // namespace v1::store::postgres
