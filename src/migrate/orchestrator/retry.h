// The retry policy of every source read, target write and other store
// operation of a run: an operation that fails with a "transient error" runs
// again after a growing, randomised delay until it succeeds, the attempts
// are used up or the call's time budget is spent. Other error classes are
// never retried here; the caller handles them.
//
// The retry does not look at the shutdown flag: steps notice a shutdown at
// their next batch boundary, after the current call has finished or given
// up. Aborting the task (its stop token) does end a retry sleep, with
// rt::Cancelled.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <type_traits>

#include "migrate/orchestrator/clock.h"
#include "model/error.h"
#include "model/result.h"

namespace migrate::orchestrator::retry {

struct RetryPolicy {
  // Time spent retrying one call ("--retry-budget" seconds).
  std::chrono::nanoseconds budget{std::chrono::seconds(300)};
  std::chrono::nanoseconds base_delay{std::chrono::milliseconds(100)};
  std::chrono::nanoseconds max_delay{std::chrono::seconds(30)};
  // Runs of one call in all ("--retry-attempts"); 0 counts as 1.
  uint32_t max_attempts = 10;
  std::shared_ptr<const Clock> clock = steady_clock();

  static RetryPolicy from_options(uint32_t attempts, uint64_t budget_secs);
};

// The delay before the retry that follows attempt number `attempt` (1 for
// the first run): base × 2^min(attempt - 1, 16), saturating, at most the
// maximum delay.
std::chrono::nanoseconds backoff_delay(const RetryPolicy& policy, uint32_t attempt);

// The sleep for a delay d and a jitter draw r in 0..1023: d/2 + d·r/2048.
std::chrono::nanoseconds jittered(std::chrono::nanoseconds d, uint32_t r);

// The state of one wrapped call.
class RetryState {
 public:
  explicit RetryState(RetryPolicy policy);

  // Decides on `error`: false (give up) at once, or true after sleeping the
  // back-off delay. Advances the attempt counter on a retry.
  // Throws rt::Cancelled when `st` fires during the sleep.
  bool backoff(const model::Error& error, std::stop_token st);

  uint32_t attempt() const { return attempt_; }

 private:
  RetryPolicy policy_;
  Clock::TimePoint started_;
  uint32_t attempt_ = 1;
};

// Runs `op` (returning std::expected<T, model::Error>) until it succeeds or
// the policy gives up; returns its value or its last error unchanged.
template <class F>
auto with_retry(const RetryPolicy& policy, F&& op, std::stop_token st) -> std::invoke_result_t<F&> {
  RetryState state(policy);
  while (true) {
    auto result = op();
    if (result.has_value()) return result;
    if (!state.backoff(result.error(), st)) return result;
  }
}

}  // namespace migrate::orchestrator::retry
