#include "platform/sql/pg_result.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

namespace platform::sql {

void PgResult::Clearer::operator()(pg_result* r) const { PQclear(r); }

int PgResult::rows() const { return PQntuples(result_.get()); }
int PgResult::columns() const { return PQnfields(result_.get()); }
PgRow PgResult::row(int index) const { return PgRow(result_.get(), index); }

uint64_t PgResult::affected_rows() const {
  const char* n = PQcmdTuples(result_.get());
  uint64_t out = 0;
  if (n != nullptr) std::from_chars(n, n + std::strlen(n), out);
  return out;
}

int PgRow::columns() const { return PQnfields(result_); }
uint32_t PgRow::type(int column) const { return PQftype(result_, column); }

std::optional<std::string_view> PgRow::text(int column) const {
  if (PQgetisnull(result_, index_, column)) return std::nullopt;
  return std::string_view(PQgetvalue(result_, index_, column),
                          static_cast<std::size_t>(PQgetlength(result_, index_, column)));
}

}  // namespace platform::sql
