#include "rt/sleep.h"

#include <condition_variable>
#include <mutex>

namespace rt {

bool sleep_until(std::chrono::steady_clock::time_point deadline, std::stop_token st) {
  if (st.stop_requested()) return false;
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  // Nothing ever notifies `cv` but the stop token, so the predicate only has
  // to tell a stop from a time-out or a spurious wake-up.
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    cv.wait(lock, st, [] { return false; });
    return false;
  }
  while (std::chrono::steady_clock::now() < deadline) {
    cv.wait_until(lock, st, deadline, [] { return false; });
    if (st.stop_requested()) return false;
  }
  return !st.stop_requested();
}

}  // namespace rt
