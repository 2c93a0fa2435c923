// The helper threads that run target writes with a time limit.
//
// A caller hands an operation over and waits for it at most its time limit;
// past it the caller stops waiting, but the operation keeps its helper
// thread until it ends. Threads are started when an operation finds no idle
// one, up to a fixed bound; operations beyond the bound wait in line. The
// pool's destructor waits for the running operations to end, drops the ones
// still in line and joins every thread, so no write outlives the run that
// started it.
//
//   WritePool pool(4);
//   pool.submit([target, batch] { (void)target->write_objects(...); });
//
// Thread-safe. REQUIRES: an operation owns or shares (shared_ptr) what it
// uses, and never destroys the pool.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace migrate::orchestrator {

class WritePool {
 public:
  // REQUIRES: max_threads >= 1.
  explicit WritePool(std::size_t max_threads);
  ~WritePool();
  WritePool(const WritePool&) = delete;
  WritePool& operator=(const WritePool&) = delete;

  // Runs `op` on a helper thread, in line behind earlier operations when
  // every allowed thread is busy.
  void submit(std::function<void()> op);

  // Threads started so far (never more than the bound).
  std::size_t threads() const;

 private:
  void work();

  const std::size_t max_threads_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;  // guarded by mutex_
  std::size_t idle_ = 0;                     // guarded by mutex_
  bool stopping_ = false;                    // guarded by mutex_
  std::vector<std::thread> threads_;         // guarded by mutex_
};

}  // namespace migrate::orchestrator
