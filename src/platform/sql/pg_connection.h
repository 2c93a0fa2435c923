// PgConnection: one PostgreSQL client session (libpq): connecting, simple
// queries, and the deferred ROLLBACK that lets a holder give a session back
// in the middle of a transaction without waiting for the server.
//
// Failures are PgError values (pg_error.h). The server's notices and
// warnings are dropped.
//
// REQUIRES: one holder at a time (not thread-safe), as a pool lends it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "platform/sql/pg_error.h"
#include "platform/sql/pg_result.h"

struct pg_conn;

namespace platform::sql {

// Where and as whom to connect. Values are handed to the client as
// separate parameters, never spliced into a connection string.
struct PgConnectParams {
  std::string host;
  uint16_t port = 5432;
  std::string database;
  std::string user;
  std::string password;
  std::optional<std::string> options;               // server options string
  std::optional<uint32_t> connect_timeout_seconds;  // none: no limit
  std::optional<std::string> sslmode;               // none: the client's default
  std::optional<std::string> sslrootcert;           // the CA bundle to check with
};

// A statement parameter: bytes sent in binary form (a BYTEA), or a text the
// server converts to the parameter's type (numbers); or NULL.
struct PgParam {
  std::string_view value;
  bool binary = true;
  bool null = false;

  static PgParam bytes(std::string_view v) { return PgParam{v, true, false}; }
  static PgParam text(std::string_view v) { return PgParam{v, false, false}; }
};

// One statement with its parameters ($1, $2, ...).
struct PgStatement {
  std::string_view sql;
  std::vector<PgParam> params;
};

class PgConnection {
 public:
  static std::expected<PgConnection, PgError> connect(const PgConnectParams& params);

  PgConnection(PgConnection&&) noexcept = default;
  PgConnection& operator=(PgConnection&&) noexcept = default;
  ~PgConnection() = default;

  // Runs `sql` as one simple query and answers the result of its last
  // statement (an empty result for a text without statements); with
  // several failures, the first. A pending ROLLBACK is waited for first;
  // if it failed, the query is not sent and its error is answered.
  std::expected<PgResult, PgError> simple_query(std::string_view sql);

  // Runs one statement with parameters (extended protocol, text results).
  // A pending ROLLBACK is waited for first, as for simple_query.
  std::expected<PgResult, PgError> exec(std::string_view sql, std::span<const PgParam> params);

  // Runs the statements in pipeline mode: every one of them is sent, then
  // the answers are read in order. Answers one outcome per statement; after
  // a failure the later statements of the pipeline are not run and answer
  // the failure's error. Statements of a transaction begun earlier run
  // inside it.
  std::vector<std::expected<PgResult, PgError>> pipeline(std::span<const PgStatement> statements);

  // True once the session is gone (closed by the server, or broken).
  bool is_closed() const;

  // Sends "ROLLBACK" without waiting for its answer. False when an earlier
  // ROLLBACK failed or is still running, or when the request cannot be sent.
  bool start_deferred_rollback();

  // Looks at a pending ROLLBACK without waiting: 0 nothing pending any more
  // (it succeeded, or none was sent), 1 it failed (or the session broke),
  // 2 still running. After 0 or 1 nothing is pending.
  int poll_deferred_rollback();

  bool has_pending_rollback() const { return pending_rollback_; }

  // Writes every protocol message of the session to `out` from now on, one
  // line each, "F" for those sent and "B" for those read, without time
  // stamps (tests look at the order); null stops it.
  void trace(std::FILE* out);

  // The server process of this session (for tests and diagnostics).
  int backend_pid() const;

  // The socket of the session, to wait for input on.
  int socket() const;

 private:
  struct Closer {
    void operator()(pg_conn* c) const;
  };
  explicit PgConnection(std::unique_ptr<pg_conn, Closer> conn) : conn_(std::move(conn)) {}

  PgError session_error() const;
  // Waits for a pending ROLLBACK to end; its error when it failed.
  std::optional<PgError> finish_pending_rollback();
  // Drops what is left of a response already judged; without `wait`,
  // only what has arrived (false when more is still due).
  bool discard_leftover(bool wait);

  std::unique_ptr<pg_conn, Closer> conn_;
  bool pending_rollback_ = false;  // a ROLLBACK answer not yet looked at
  bool leftover_ = false;          // the rest of a failed ROLLBACK's answer
};

}  // namespace platform::sql
