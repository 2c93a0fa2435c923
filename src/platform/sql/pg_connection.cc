#include "platform/sql/pg_connection.h"

#include <libpq-fe.h>

#include <string>
#include <vector>

namespace platform::sql {
namespace {

using ResultPtr = std::unique_ptr<pg_result, PgResult::Clearer>;

bool failed(const pg_result* r) {
  const ExecStatusType s = PQresultStatus(r);
  return s == PGRES_BAD_RESPONSE || s == PGRES_NONFATAL_ERROR || s == PGRES_FATAL_ERROR;
}

}  // namespace

void PgConnection::Closer::operator()(pg_conn* c) const { PQfinish(c); }

std::expected<PgConnection, PgError> PgConnection::connect(const PgConnectParams& params) {
  const std::string port = std::to_string(params.port);
  std::vector<const char*> keys = {"host", "port", "dbname", "user", "password", "client_encoding"};
  std::vector<const char*> values = {params.host.c_str(), port.c_str(), params.database.c_str(),
                                     params.user.c_str(), params.password.c_str(), "UTF8"};
  std::string timeout;
  if (params.connect_timeout_seconds) {
    timeout = std::to_string(*params.connect_timeout_seconds);
    keys.push_back("connect_timeout");
    values.push_back(timeout.c_str());
  }
  if (params.options) {
    keys.push_back("options");
    values.push_back(params.options->c_str());
  }
  if (params.sslmode) {
    keys.push_back("sslmode");
    values.push_back(params.sslmode->c_str());
  }
  if (params.sslrootcert) {
    keys.push_back("sslrootcert");
    values.push_back(params.sslrootcert->c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  std::unique_ptr<pg_conn, Closer> conn(PQconnectdbParams(keys.data(), values.data(), 0));
  if (!conn) return std::unexpected(PgError{"out of memory", std::nullopt});
  PgConnection c(std::move(conn));
  if (PQstatus(c.conn_.get()) != CONNECTION_OK) return std::unexpected(c.session_error());
  // The server's notices ("relation ... already exists, skipping") are not
  // written to the program's standard error, as the client would by default.
  PQsetNoticeProcessor(c.conn_.get(), [](void*, const char*) {}, nullptr);
  return c;
}

PgError PgConnection::session_error() const {
  return pg_error_of(nullptr, PQerrorMessage(conn_.get()));
}

bool PgConnection::is_closed() const { return PQstatus(conn_.get()) != CONNECTION_OK; }
void PgConnection::trace(std::FILE* out) {
  if (out == nullptr) {
    PQuntrace(conn_.get());
    return;
  }
  PQtrace(conn_.get(), out);
  PQsetTraceFlags(conn_.get(), PQTRACE_SUPPRESS_TIMESTAMPS);
}

int PgConnection::backend_pid() const { return PQbackendPID(conn_.get()); }
int PgConnection::socket() const { return PQsocket(conn_.get()); }

int PgConnection::poll_deferred_rollback() {
  if (!pending_rollback_) return 0;
  pg_conn* c = conn_.get();
  if (!PQconsumeInput(c)) {  // the session broke
    pending_rollback_ = false;
    return 1;
  }
  // Consume the messages that have arrived, one result at a time.
  while (!PQisBusy(c)) {
    ResultPtr r(PQgetResult(c));
    if (!r) {  // the end of the response
      pending_rollback_ = false;
      return 0;
    }
    if (failed(r.get())) {
      pending_rollback_ = false;
      leftover_ = true;
      return 1;
    }
  }
  return 2;
}

bool PgConnection::discard_leftover(bool wait) {
  pg_conn* c = conn_.get();
  while (leftover_) {
    if (!wait && (!PQconsumeInput(c) || PQisBusy(c))) return false;
    ResultPtr r(PQgetResult(c));
    if (!r) leftover_ = false;
  }
  return true;
}

bool PgConnection::start_deferred_rollback() {
  if (poll_deferred_rollback() != 0) return false;
  if (!discard_leftover(false)) return false;
  if (!PQsendQuery(conn_.get(), "ROLLBACK")) return false;
  pending_rollback_ = true;
  return true;
}

std::optional<PgError> PgConnection::finish_pending_rollback() {
  pg_conn* c = conn_.get();
  std::optional<PgError> error;
  while (pending_rollback_) {
    ResultPtr r(PQgetResult(c));  // waits
    if (!r) {
      pending_rollback_ = false;
    } else if (failed(r.get())) {
      error = pg_error_of(r.get(), PQerrorMessage(c));
      error->deferred_rollback = true;
      pending_rollback_ = false;
      leftover_ = true;
    }
  }
  discard_leftover(true);
  return error;
}

std::expected<PgResult, PgError> PgConnection::simple_query(std::string_view sql) {
  if (auto e = finish_pending_rollback()) return std::unexpected(*e);
  pg_conn* c = conn_.get();
  const std::string text(sql);
  if (!PQsendQuery(c, text.c_str())) return std::unexpected(session_error());
  // A simple query answers one result per statement; keep the last one and
  // the first failure.
  ResultPtr last;
  std::optional<PgError> error;
  while (ResultPtr r{PQgetResult(c)}) {
    if (failed(r.get())) {
      if (!error) error = pg_error_of(r.get(), PQerrorMessage(c));
    } else {
      last = std::move(r);
    }
  }
  if (error) return std::unexpected(std::move(*error));
  if (!last) {
    if (is_closed()) return std::unexpected(session_error());
    last.reset(PQmakeEmptyPGresult(c, PGRES_EMPTY_QUERY));
  }
  return PgResult(std::move(last));
}

namespace {

// The parameter arrays libpq takes, for one statement.
struct ParamArrays {
  std::vector<std::string> texts;  // NUL-terminated copies of text values
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;

  explicit ParamArrays(std::span<const PgParam> params) {
    texts.reserve(params.size());
    for (const PgParam& p : params) {
      if (p.null) {
        values.push_back(nullptr);
      } else if (p.binary) {
        // An empty value still needs a pointer: a null one would send NULL.
        values.push_back(p.value.empty() ? "" : p.value.data());
      } else {
        values.push_back(texts.emplace_back(p.value).c_str());
      }
      lengths.push_back(static_cast<int>(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
  }
};

bool send_params(pg_conn* c, const std::string& sql, std::span<const PgParam> params) {
  ParamArrays a(params);
  return PQsendQueryParams(c, sql.c_str(), static_cast<int>(params.size()), nullptr, a.values.data(),
                           a.lengths.data(), a.formats.data(), 0) != 0;
}

}  // namespace

std::expected<PgResult, PgError> PgConnection::exec(std::string_view sql, std::span<const PgParam> params) {
  if (auto e = finish_pending_rollback()) return std::unexpected(*e);
  pg_conn* c = conn_.get();
  if (!send_params(c, std::string(sql), params)) return std::unexpected(session_error());
  ResultPtr last;
  std::optional<PgError> error;
  while (ResultPtr r{PQgetResult(c)}) {
    if (failed(r.get())) {
      if (!error) error = pg_error_of(r.get(), PQerrorMessage(c));
    } else {
      last = std::move(r);
    }
  }
  if (error) return std::unexpected(std::move(*error));
  if (!last) return std::unexpected(session_error());
  return PgResult(std::move(last));
}

std::vector<std::expected<PgResult, PgError>> PgConnection::pipeline(std::span<const PgStatement> statements) {
  std::vector<std::expected<PgResult, PgError>> out;
  out.reserve(statements.size());
  auto fail_all = [&](const PgError& e) -> std::vector<std::expected<PgResult, PgError>> {
    while (out.size() < statements.size()) out.emplace_back(std::unexpected(e));
    return std::move(out);
  };
  if (statements.empty()) return out;
  if (auto e = finish_pending_rollback()) return fail_all(*e);
  pg_conn* c = conn_.get();
  if (!PQenterPipelineMode(c)) return fail_all(session_error());
  // Every statement goes out before the first answer is read.
  for (const PgStatement& s : statements) {
    if (!send_params(c, std::string(s.sql), s.params)) {
      const PgError e = session_error();
      (void)PQpipelineSync(c);
      while (ResultPtr r{PQgetResult(c)}) {
      }
      return fail_all(e);
    }
  }
  if (!PQpipelineSync(c)) return fail_all(session_error());
  std::optional<PgError> first_error;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    ResultPtr last;
    std::optional<PgError> error;
    while (ResultPtr r{PQgetResult(c)}) {
      const ExecStatusType status = PQresultStatus(r.get());
      if (status == PGRES_PIPELINE_ABORTED) {
        if (!error) error = first_error.value_or(PgError{"pipeline aborted", std::nullopt});
      } else if (failed(r.get())) {
        if (!error) error = pg_error_of(r.get(), PQerrorMessage(c));
      } else {
        last = std::move(r);
      }
    }
    if (!error && !last) error = session_error();
    if (error) {
      if (!first_error) first_error = error;
      out.emplace_back(std::unexpected(std::move(*error)));
    } else {
      out.emplace_back(PgResult(std::move(last)));
    }
    if (is_closed()) return fail_all(first_error.value_or(session_error()));
  }
  // The answer to the sync point ends the pipeline.
  while (ResultPtr r{PQgetResult(c)}) {
    if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
  }
  (void)PQexitPipelineMode(c);
  return out;
}

}  // namespace platform::sql
