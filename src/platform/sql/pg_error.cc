#include "platform/sql/pg_error.h"

#include <libpq-fe.h>

namespace platform::sql {
namespace {

std::optional<std::string> field(const pg_result* r, int code) {
  const char* v = PQresultErrorField(r, code);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

// libpq ends its messages with a line break.
std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

PgError pg_error_of(const pg_result* result, std::string_view fallback) {
  PgError e;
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
    PgServerReport report;
    report.code = std::move(*code);
    report.detail = field(result, PG_DIAG_MESSAGE_DETAIL);
    report.hint = field(result, PG_DIAG_MESSAGE_HINT);
    e.server = std::move(report);
  }
  return e;
}

}  // namespace platform::sql
