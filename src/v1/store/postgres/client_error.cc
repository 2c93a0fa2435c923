#include "v1/store/postgres/client_error.h"

#include <utility>

namespace v1::store::postgres {

trc::ClientError into_client_error(platform::sql::PgError error) {
  trc::ClientError out;
  out.text = std::move(error.text);
  if (error.server) {
    trc::ServerReport report;
    report.code = std::move(error.server->code);
    report.detail = std::move(error.server->detail);
    report.hint = std::move(error.server->hint);
    out.server_report = std::move(report);
  }
  return out;
}

}  // namespace v1::store::postgres
