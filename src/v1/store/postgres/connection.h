// One PostgreSQL client session (libpq), reduced to what the version 1
// store's helpers need: connecting, simple queries, and the deferred
// ROLLBACK that lets a holder give a session back in the middle of a
// transaction without waiting for the server.
//
// Failures are trc::ClientError values: `text` is the client's message, or
// "SEVERITY: message" for an error the server reported, whose SQLSTATE,
// DETAIL and HINT are then in `server_report`.
//
// Not thread-safe: one holder at a time, as the pool lends it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "v1/store/postgres/query_result.h"
#include "v1/trc/client_error.h"

struct pg_conn;

namespace v1::store::postgres {

// Where and as whom to connect. Values are handed to the client as
// separate parameters, never spliced into a connection string.
struct ConnectParams {
  std::string host;
  uint16_t port = 5432;
  std::string database;
  std::string user;
  std::string password;
  std::optional<std::string> options;                 // server options string
  std::optional<uint32_t> connect_timeout_seconds;    // none: no limit
};

class Connection {
 public:
  static std::expected<Connection, trc::ClientError> connect(const ConnectParams& params);

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  ~Connection() = default;

  // Runs `sql` as one simple query and answers the result of its last
  // statement. A pending ROLLBACK is waited for first; if it failed, the
  // query is not sent and its error is answered.
  std::expected<QueryResult, trc::ClientError> simple_query(std::string_view sql);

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

  // The server process of this session (for tests and diagnostics).
  int backend_pid() const;

  // The socket of the session, to wait for input on.
  int socket() const;

 private:
  struct Closer {
    void operator()(pg_conn* c) const;
  };
  explicit Connection(std::unique_ptr<pg_conn, Closer> conn) : conn_(std::move(conn)) {}

  trc::ClientError session_error() const;
  // Waits for a pending ROLLBACK to end; its error when it failed.
  std::optional<trc::ClientError> finish_pending_rollback();
  // Drops what is left of a response already judged; without `wait`,
  // only what has arrived (false when more is still due).
  bool discard_leftover(bool wait);

  std::unique_ptr<pg_conn, Closer> conn_;
  bool pending_rollback_ = false;  // a ROLLBACK answer not yet looked at
  bool leftover_ = false;          // the rest of a failed ROLLBACK's answer
};

}  // namespace v1::store::postgres
