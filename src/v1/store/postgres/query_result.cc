#include "v1/store/postgres/query_result.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <string>

namespace v1::store::postgres {
namespace {

std::optional<std::string> field(const pg_result* r, int code) {
  const char* v = PQresultErrorField(r, code);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

void QueryResult::Clearer::operator()(pg_result* r) const { PQclear(r); }

int QueryResult::rows() const { return PQntuples(result_.get()); }
int QueryResult::columns() const { return PQnfields(result_.get()); }
Row QueryResult::row(int index) const { return Row(result_.get(), index); }

uint64_t QueryResult::affected_rows() const {
  const char* n = PQcmdTuples(result_.get());
  uint64_t out = 0;
  if (n != nullptr) std::from_chars(n, n + std::strlen(n), out);
  return out;
}

trc::ClientError QueryResult::error_of(const pg_result* result, std::string_view fallback) {
  trc::ClientError e;
  if (result == nullptr) {
    e.text = trimmed(fallback);
    return e;
  }
  const auto severity = field(result, PG_DIAG_SEVERITY);
  const auto primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
  // A server's report reads "SEVERITY: message" on one line; the client's
  // own failures keep its message.
  if (severity && primary) {
    e.text = *severity + ": " + *primary;
  } else {
    e.text = trimmed(PQresultErrorMessage(result));
    if (e.text.empty()) e.text = trimmed(fallback);
  }
  if (auto code = field(result, PG_DIAG_SQLSTATE)) {
    trc::ServerReport report;
    report.code = std::move(*code);
    report.detail = field(result, PG_DIAG_MESSAGE_DETAIL);
    report.hint = field(result, PG_DIAG_MESSAGE_HINT);
    e.server_report = std::move(report);
  }
  return e;
}

int Row::columns() const { return PQnfields(result_); }
uint32_t Row::type(int column) const { return PQftype(result_, column); }

std::optional<std::string_view> Row::text(int column) const {
  if (PQgetisnull(result_, index_, column)) return std::nullopt;
  return std::string_view(PQgetvalue(result_, index_, column),
                          static_cast<std::size_t>(PQgetlength(result_, index_, column)));
}

}  // namespace v1::store::postgres
