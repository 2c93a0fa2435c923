// PgError: a failed PostgreSQL client call (libpq). `text` is the client's
// message, or "SEVERITY: message" on one line for an error the server
// reported, whose SQLSTATE, DETAIL and HINT are then in `server`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct pg_result;

namespace platform::sql {

// The fields of an error report sent by the server.
struct PgServerReport {
  std::string code;                   // SQLSTATE, five characters
  std::optional<std::string> detail;  // DETAIL, when sent
  std::optional<std::string> hint;    // HINT, when sent
};

struct PgError {
  std::string text;
  // Set when the server reported the error.
  std::optional<PgServerReport> server;
  // Set when this is the failure of a ROLLBACK sent earlier without
  // waiting (PgConnection::start_deferred_rollback), met by a later call
  // that waited for it; that call's own request was not sent.
  bool deferred_rollback = false;
};

// The error a failed statement's answer carries. With no answer (`result`
// null) or an answer without a message, the session's message `fallback`.
PgError pg_error_of(const pg_result* result, std::string_view fallback);

}  // namespace platform::sql
