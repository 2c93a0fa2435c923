// A clock the test moves itself. Sleeps return at once; they are recorded
// as the deadlines asked for and, unless frozen, move the clock to them.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "migrate/orchestrator/clock.h"

namespace tw::testing {

class FakeClock : public migrate::orchestrator::Clock {
 public:
  explicit FakeClock(bool advance_on_sleep = true) : advance_(advance_on_sleep) {}

  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  bool sleep_until(TimePoint deadline, std::stop_token st) const override {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(deadline - now_);
    deadlines_.push_back(deadline);
    if (advance_) now_ = std::max(now_, deadline);
    return !st.stop_requested();
  }
  void advance(std::chrono::nanoseconds d) {
    std::lock_guard lock(mutex_);
    now_ += d;
  }
  std::vector<std::chrono::nanoseconds> sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }
  std::vector<TimePoint> deadlines() const {
    std::lock_guard lock(mutex_);
    return deadlines_;
  }
  TimePoint start() const { return TimePoint{}; }

 private:
  bool advance_;
  mutable std::mutex mutex_;
  mutable TimePoint now_{};
  mutable std::vector<std::chrono::nanoseconds> sleeps_;
  mutable std::vector<TimePoint> deadlines_;
};

}  // namespace tw::testing
