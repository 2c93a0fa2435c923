#include "platform/sql/sqlite_error.h"

#include <sqlite3.h>

namespace platform::sql {

bool SqliteError::busy_or_locked() const { return primary() == SQLITE_BUSY || primary() == SQLITE_LOCKED; }

}  // namespace platform::sql
