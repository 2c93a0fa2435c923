// Pacing of source reads ("--max-ops-per-sec"): one limiter per run, shared
// by every task. A caller asking to read n records takes the slot
// max(now, next), moves next on by n periods and sleeps until its slot; a
// limiter without a rate lets everything through without locking.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "migrate/orchestrator/clock.h"

namespace migrate::orchestrator::rate {

class RateLimiter {
 public:
  // `ops_per_sec` 0 means no limit.
  explicit RateLimiter(uint32_t ops_per_sec, std::shared_ptr<const Clock> clock = steady_clock());

  // Returns once the caller's slot for reading `n` records has come.
  // Throws rt::Cancelled when `st` fires during the wait.
  void acquire(uint64_t n, std::stop_token st);

  // The cost of one read; none without a limit.
  std::optional<std::chrono::nanoseconds> period() const { return period_; }

 private:
  std::shared_ptr<const Clock> clock_;
  std::optional<std::chrono::nanoseconds> period_;
  std::mutex mutex_;
  Clock::TimePoint next_;
};

}  // namespace migrate::orchestrator::rate
