#include "v1/store/postgres/postgres_error.h"

namespace v1::store::postgres {

Error into_store_error(trc::ClientError error) {
  Error e = Error(trc::StoreEvent::PostgresqlError).reason(std::move(error.text));
  if (!error.server_report) return e;
  trc::ServerReport& report = *error.server_report;
  e.ctx(trc::Key::Code, trc::Value::string(std::move(report.code)));
  if (report.detail) e.ctx(trc::Key::Details, trc::Value::string(std::move(*report.detail)));
  if (report.hint) e.ctx(trc::Key::CausedBy, trc::Value::string(std::move(*report.hint)));
  return e;
}

std::optional<Error> into_store_error(std::optional<trc::ClientError> error) {
  if (!error) return std::nullopt;
  return into_store_error(std::move(*error));
}

Error pool_error_into_store_error(PoolError error) {
  if (auto* client = std::get_if<trc::ClientError>(&error)) return into_store_error(std::move(*client));
  return Error(trc::StoreEvent::PostgresqlError).reason(std::move(std::get<std::string>(error)));
}

}  // namespace v1::store::postgres
