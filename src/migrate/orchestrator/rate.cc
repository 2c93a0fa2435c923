#include "migrate/orchestrator/rate.h"

#include <algorithm>

#include "rt/cancelled.h"

namespace migrate::orchestrator::rate {

RateLimiter::RateLimiter(uint32_t ops_per_sec, std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {
  if (ops_per_sec >= 1) period_ = std::chrono::nanoseconds(1'000'000'000 / ops_per_sec);
  next_ = clock_->now();
}

void RateLimiter::acquire(uint64_t n, std::stop_token st) {
  if (!period_) return;
  Clock::TimePoint now;
  Clock::TimePoint slot;
  {
    std::lock_guard lock(mutex_);
    now = clock_->now();
    slot = std::max(next_, now);
    const uint64_t count = std::min<uint64_t>(n, 4'294'967'295u);
    const int64_t per = period_->count();
    // Saturate both the product and the sum at the clock's largest instant.
    const int64_t room = (Clock::TimePoint::max() - slot).count();
    const int64_t cost =
        per != 0 && static_cast<uint64_t>(room / per) < count ? room : per * static_cast<int64_t>(count);
    next_ = slot + Clock::TimePoint::duration(cost);
  }
  if (slot <= now) return;
  if (!clock_->sleep_until(slot, st)) throw rt::Cancelled{};
}

}  // namespace migrate::orchestrator::rate
