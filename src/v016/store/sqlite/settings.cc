#include "v016/store/sqlite/settings.h"

#include <algorithm>

#include "generic/store/worker_count.h"

namespace v016::store::sqlite {

uint32_t worker_threads(const SqliteSettings& settings) {
  // The floor of 4 applies to a configured count as well.
  return std::max<uint32_t>(generic::store::worker_count(settings.pool_workers), 4);
}

}  // namespace v016::store::sqlite
