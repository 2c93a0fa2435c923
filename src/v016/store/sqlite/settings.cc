#include "v016/store/sqlite/settings.h"

#include <algorithm>

#include "v1/store/sqlite/settings.h"

namespace v016::store::sqlite {

uint32_t worker_threads(const SqliteSettings& settings) {
  // The processor rule is the version 1 store's; the floor of 4 is applied
  // to the configured count as well.
  v1::store::sqlite::SqliteSettings v1_settings;
  v1_settings.pool_workers = settings.pool_workers;
  return std::max<uint32_t>(v1::store::sqlite::worker_count(v1_settings), 4);
}

}  // namespace v016::store::sqlite
