#include "v016/trc/store_errors.h"

#include <utility>

namespace v016::trc {

std::string format_error_chain(std::string_view text, std::span<const std::string> causes) {
  std::string out(text);
  for (const std::string& cause : causes) {
    if (cause.empty() || out.ends_with(cause)) continue;
    out += ": ";
    out += cause;
  }
  return out;
}

Error mysql_error_into_trc(ClientError error) {
  return Error(StoreEvent::MysqlError).reason(std::move(error.text));
}

Error postgres_error_into_trc(ClientError error) {
  Error e = Error(StoreEvent::PostgresqlError).reason(format_error_chain(error.text, error.causes));
  if (error.server_report) {
    ServerReport& report = *error.server_report;
    e.ctx(Key::Code, Value::string(std::move(report.code)));
    if (report.detail) e.ctx(Key::Details, Value::string(std::move(*report.detail)));
    if (report.hint) e.ctx(Key::CausedBy, Value::string(std::move(*report.hint)));
  }
  return e;
}

Error s3_error_into_trc(ClientError error) {
  std::string reason = std::move(error.text);
  for (const std::string& cause : error.causes) {
    reason += ": ";
    reason += cause;
  }
  return Error(StoreEvent::S3Error).reason(std::move(reason));
}

}  // namespace v016::trc
