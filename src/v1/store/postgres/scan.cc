// Range scans: rows reach the callback in key order; keys-only scans and
// the key-only tables give empty values, the counter table gives its BIGINT
// as 8 bytes little-endian.
#include <algorithm>
#include <string>

#include "platform/codec/fixed.h"
#include "v1/store/codec/retry_state.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/postgres/sql.h"

namespace v1::store::postgres {

using platform::sql::PgParam;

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
      if (!is_retryable_read_error(r.error())) return std::unexpected(pg_error(std::move(r.error())));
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

}  // namespace v1::store::postgres
