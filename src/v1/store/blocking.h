// Blocking store work. The store clients are blocking, so work that the
// back ends would hand to a worker pool runs on the calling thread, bounded
// by the store's permits: a permit is held while the work runs.
//
//   run_blocking       one write permit; a closed permit pool fails with
//                      "server.thread-error", reason "semaphore closed"
//   run_on_store_pool  one pool permit; a closed pool fails with
//                      "server.thread-error", reason "channel closed"
//
// Neither catches what the work throws: an exception is a programming error
// (or rt::Cancelled) and reaches the task wrapper as such; the permit is
// given back on the way out.
#pragma once

#include <type_traits>

#include "rt/semaphore.h"
#include "v1/store/store_error.h"

namespace v1::store {

inline Error thread_error(std::string_view reason) {
  return Error(trc::ServerEvent::ThreadError).ctx(trc::Key::Reason, trc::Value::fixed(reason));
}

// REQUIRES: fn() returns a Result<T>.
template <class F>
auto run_blocking(rt::Semaphore& permits, F&& fn) -> std::invoke_result_t<F> {
  auto permit = permits.acquire(1);
  if (!permit) return std::unexpected(thread_error("semaphore closed"));
  return fn();
}

// REQUIRES: fn() returns a Result<T>.
template <class F>
auto run_on_store_pool(rt::Semaphore& pool, F&& fn) -> std::invoke_result_t<F> {
  auto permit = pool.acquire(1);
  if (!permit) return std::unexpected(thread_error("channel closed"));
  return fn();
}

}  // namespace v1::store
