#include "migrate/orchestrator/run_settings.h"

#include <algorithm>

namespace migrate::orchestrator {

void RunSettings::apply_tuning(const TuningSettings& tuning) {
  write_slots = tuning.write_slots;
  blob_concurrency = tuning.blob_concurrency;
  batch_ops = tuning.batch_ops;
  batch_bytes = tuning.batch_bytes;
  account_split = tuning.account_split;
  read_ahead = tuning.read_ahead;
  max_ops_per_sec = tuning.max_ops_per_sec.value_or(0);
  const uint64_t secs = std::clamp<uint64_t>(tuning.write_timeout_secs, 1, 1'000'000'000ull);
  write_timeout = std::chrono::seconds(static_cast<int64_t>(secs));
  auto clock = retry.clock;
  retry = retry::RetryPolicy::from_options(tuning.retry_attempts, tuning.retry_budget_secs);
  retry.clock = std::move(clock);
}

}  // namespace migrate::orchestrator
