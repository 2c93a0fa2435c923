#include "v1/store/sqlite/errors.h"

#include "v1/trc/store_errors.h"

namespace v1::store::sqlite {

Error sqlite_error(std::string reason) { return trc::sqlite_error_into_trc(std::move(reason)); }

Error sqlite_error_at(const platform::sql::SqliteError& e, std::string_view location) {
  return sqlite_error(e.text).caused_by(location);
}

}  // namespace v1::store::sqlite
