#include "v016/store/sqlite/errors.h"

#include <utility>

namespace v016::store::sqlite {

Error sqlite_error(std::string reason) { return Error(v016::trc::StoreEvent::SqliteError).reason(std::move(reason)); }

Error sqlite_error_at(std::string reason, std::string_view location) {
  return sqlite_error(std::move(reason)).caused_by(location);
}

}  // namespace v016::store::sqlite
