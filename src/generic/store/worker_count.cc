#include "generic/store/worker_count.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace generic::store {

uint32_t worker_count(std::optional<uint32_t> configured) {
  if (configured && *configured != 0) return *configured;
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online <= 0) online = static_cast<long>(std::thread::hardware_concurrency());
  return static_cast<uint32_t>(std::max(online, 1L));
}

}  // namespace generic::store
