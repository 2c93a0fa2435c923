// The monotonic clock and the timer the orchestrator waits on. Retry delays,
// source read pacing and the observation window go through it, so tests can
// replace real waiting by a clock they move themselves.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

namespace migrate::orchestrator {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Sleeps until `deadline`: true when it was reached, false when `st` fired
  // first.
  virtual bool sleep_until(TimePoint deadline, std::stop_token st) const = 0;
};

// The steady clock with the runtime's interruptible sleep.
std::shared_ptr<const Clock> steady_clock();

}  // namespace migrate::orchestrator
