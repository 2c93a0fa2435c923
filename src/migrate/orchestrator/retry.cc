#include "migrate/orchestrator/retry.h"

#include <algorithm>
#include <random>

#include "platform/log/log.h"
#include "rt/cancelled.h"

namespace migrate::orchestrator::retry {

namespace {

uint32_t jitter_draw() {
  thread_local std::minstd_rand engine(std::random_device{}());
  return static_cast<uint32_t>(engine() & 1023u);
}

}  // namespace

RetryPolicy RetryPolicy::from_options(uint32_t attempts, uint64_t budget_secs) {
  RetryPolicy p;
  p.max_attempts = std::max<uint32_t>(attempts, 1);
  constexpr uint64_t kMaxSecs = static_cast<uint64_t>(std::chrono::nanoseconds::max().count() / 1'000'000'000);
  p.budget = std::chrono::seconds(static_cast<int64_t>(std::min(budget_secs, kMaxSecs)));
  return p;
}

std::chrono::nanoseconds backoff_delay(const RetryPolicy& policy, uint32_t attempt) {
  const uint32_t e = std::min<uint32_t>(attempt == 0 ? 0 : attempt - 1, 16);
  const int64_t base = policy.base_delay.count();
  const int64_t factor = int64_t{1} << e;
  int64_t d = base > std::numeric_limits<int64_t>::max() / factor ? std::numeric_limits<int64_t>::max() : base * factor;
  return std::min(std::chrono::nanoseconds(d), policy.max_delay);
}

std::chrono::nanoseconds jittered(std::chrono::nanoseconds d, uint32_t r) {
  const double seconds = std::chrono::duration<double>(d).count() * static_cast<double>(r) / 2048.0;
  return d / 2 + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

RetryState::RetryState(RetryPolicy policy) : policy_(std::move(policy)), started_(policy_.clock->now()) {}

bool RetryState::backoff(const model::Error& error, std::stop_token st) {
  if (error.error_class() != model::ErrorClass::Transient) return false;
  if (attempt_ >= std::max<uint32_t>(policy_.max_attempts, 1)) return false;
  const auto now = policy_.clock->now();
  const auto elapsed = now > started_ ? now - started_ : Clock::TimePoint::duration::zero();
  if (elapsed >= policy_.budget) return false;
  const auto d = backoff_delay(policy_, attempt_);
  attempt_ += 1;
  const auto sleep = jittered(d, jitter_draw());
  TW_DEBUG("migrate::orchestrator::retry", "retrying after transient error", {"error", error.to_string()},
           {"delay_ms", static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sleep).count())});
  if (!policy_.clock->sleep_until(policy_.clock->now() + sleep, st)) throw rt::Cancelled{};
  return true;
}

}  // namespace migrate::orchestrator::retry
