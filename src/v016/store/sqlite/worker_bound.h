// WorkerBound: the worker pool of a store, as a bound rather than threads.
// A job runs on the caller's thread while it holds one of `size` permits,
// so at most `size` jobs of the store run at once and the rest wait in
// line. A job that ends by throwing (other than a stop of its task) ended
// without a result: "server.thread-error", reason "channel closed".
#pragma once

#include <cstdint>
#include <type_traits>

#include "rt/cancelled.h"
#include "rt/semaphore.h"
#include "v016/store/store_error.h"

namespace v016::store::sqlite {

class WorkerBound {
 public:
  explicit WorkerBound(uint32_t size) : size_(size), permits_(size) {}

  uint32_t size() const { return size_; }
  std::size_t available() const { return permits_.available_permits(); }

  // REQUIRES: job() returns a Result<T>.
  template <class Job>
  auto run(Job&& job) -> std::invoke_result_t<Job> {
    auto permit = permits_.acquire(1);
    if (!permit) return std::unexpected(channel_closed());
    try {
      return job();
    } catch (const rt::Cancelled&) {
      throw;
    } catch (...) {
      return std::unexpected(channel_closed());
    }
  }

 private:
  uint32_t size_;
  rt::Semaphore permits_;
};

}  // namespace v016::store::sqlite
