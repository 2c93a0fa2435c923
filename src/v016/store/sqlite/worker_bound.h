// WorkerBound: the worker pool of a version 0.16 SQLite store, as the shared
// re-entrant bound (generic/store/worker_bound.h). A job runs on the
// caller's thread under one of `size` permits; a job started from within a
// job of the same bound runs at once without a second one. A closed bound
// fails the job with "server.thread-error", reason "channel closed". A job
// that throws is not turned into a store error: the exception reaches the
// task wrapper.
#pragma once

#include <cstdint>
#include <stop_token>
#include <type_traits>

#include "generic/store/worker_bound.h"
#include "v016/store/store_error.h"

namespace v016::store::sqlite {

class WorkerBound {
 public:
  explicit WorkerBound(uint32_t size) : bound_(size) {}

  uint32_t size() const { return static_cast<uint32_t>(bound_.size()); }
  std::size_t available() const { return bound_.available(); }

  // REQUIRES: job() returns a Result<T>.
  template <class Job>
  auto run(Job&& job, std::stop_token stop = {}) -> std::invoke_result_t<Job> {
    auto hold = bound_.enter(std::move(stop));
    if (!hold) return std::unexpected(channel_closed());
    return job();
  }

  void close() { bound_.close(); }

 private:
  generic::store::WorkerBound bound_;
};

}  // namespace v016::store::sqlite
