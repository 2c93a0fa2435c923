#include "migrate/orchestrator/clock.h"

#include "rt/sleep.h"

namespace migrate::orchestrator {

namespace {

class SteadyClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  bool sleep_until(TimePoint deadline, std::stop_token st) const override {
    return rt::sleep_until(deadline, std::move(st));
  }
};

}  // namespace

std::shared_ptr<const Clock> steady_clock() {
  static const std::shared_ptr<const Clock> clock = std::make_shared<SteadyClock>();
  return clock;
}

}  // namespace migrate::orchestrator
