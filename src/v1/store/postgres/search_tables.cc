// The search tables: their set-up and the deletion of rows by filters.
#include <fmt/format.h>

#include <algorithm>

#include "v1/store/postgres/postgres_store.h"
#include "v1/store/postgres/search_sql.h"
#include "v1/store/postgres/sql.h"
#include "v1/store/store_error.h"

namespace v1::store::postgres {

Result<void> PostgresStore::create_search_tables() {
  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  for (const std::string& sql : search_setup_statements()) {
    if (auto r = (*c)->simple_query(sql); !r) return std::unexpected(pg_error(std::move(r.error())));
  }
  return {};
}

Result<uint64_t> PostgresStore::unindex(SearchIndex index, const std::vector<search::SearchFilter>& filters) {
  std::vector<SearchParam> owned;
  const std::string where = compile_where(filters, owned);
  if (where.empty()) {
    return std::unexpected(unexpected_error("Search rows are deleted by a filter only", TW_TRC_LOCATION));
  }
  std::vector<platform::sql::PgParam> params;
  for (const SearchParam& p : owned) params.push_back(platform::sql::PgParam::text(p.text));
  const std::string_view table = search_table(index);

  auto c = connection();
  if (!c) return std::unexpected(std::move(c.error()));
  auto whole = (*c)->exec(fmt::format("DELETE FROM {}{}", table, where), params);
  if (whole) return whole->affected_rows();
  if (!is_retryable_read_error(whole.error())) return std::unexpected(pg_error(std::move(whole.error())));

  uint64_t limit = 1000;
  uint64_t total = 0;
  for (;;) {
    auto chunk = (*c)->exec(
        fmt::format("DELETE FROM {0} WHERE ctid IN (SELECT ctid FROM {0}{1} LIMIT {2})", table, where, limit), params);
    if (chunk) {
      if (chunk->affected_rows() == 0) return total;
      total += chunk->affected_rows();
      continue;
    }
    if (!is_retryable_read_error(chunk.error()) || limit <= 10) return std::unexpected(pg_error(std::move(chunk.error())));
    limit = std::max<uint64_t>(limit / 2, 10);
  }
}

}  // namespace v1::store::postgres
