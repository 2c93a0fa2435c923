// WorkerBound: the worker pool of a store, as a bound rather than threads.
// A job runs on the caller's thread while it holds one of `size` permits,
// so at most `size` jobs of the store run at once and the rest wait in
// line. A job started from within a job of the same bound (a scan callback
// reading the same store) runs at once on that thread without a second
// permit, as a worker thread runs the jobs it waits for; so nested jobs
// cannot wait on permits their own callers hold. A job that ends by
// throwing (other than a stop of its task) ended without a result:
// "server.thread-error", reason "channel closed".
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
    rt::Permit permit;
    if (current_ != this) {
      auto acquired = permits_.acquire(1);
      if (!acquired) return std::unexpected(channel_closed());
      permit = std::move(*acquired);
    }
    Running running(this);
    try {
      return job();
    } catch (const rt::Cancelled&) {
      throw;
    } catch (...) {
      return std::unexpected(channel_closed());
    }
  }

 private:
  // Marks the bound whose job the thread runs, restoring the outer mark.
  class Running {
   public:
    explicit Running(const WorkerBound* bound) : outer_(current_) { current_ = bound; }
    ~Running() { current_ = outer_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    const WorkerBound* outer_;
  };

  static inline thread_local const WorkerBound* current_ = nullptr;

  uint32_t size_;
  rt::Semaphore permits_;
};

}  // namespace v016::store::sqlite
