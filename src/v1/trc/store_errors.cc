#include "v1/trc/store_errors.h"

#include <utility>

namespace v1::trc {

Error mysql_error_into_trc(ClientError error) {
  return Error(StoreEvent::MysqlError).reason(std::move(error.text));
}

Error sqlite_error_into_trc(std::string text) { return Error(StoreEvent::SqliteError).reason(std::move(text)); }

Error local_write_error(std::string io_text, std::string_view location) {
  return Error(RegistryEvent::LocalWriteError).caused_by(location).reason(std::move(io_text));
}

}  // namespace v1::trc
