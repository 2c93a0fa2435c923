#include "migrate/cli/tuning_settings.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>

namespace migrate::cli {
namespace {

std::uint64_t at_least_one(std::uint64_t v) { return v == 0 ? 1 : v; }

}  // namespace

std::uint64_t available_cpus() {
  // Grow the mask until it holds every CPU the kernel knows of.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 4) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return 1;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int rc = sched_getaffinity(0, size, set);
    const int count = rc == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (rc == 0) return count > 0 ? static_cast<std::uint64_t>(count) : 1;
    if (errno != EINVAL) return 1;
  }
  return 1;
}

orchestrator::TuningSettings tuning_settings(const TuningArgs& args, std::uint64_t cpus) {
  orchestrator::TuningSettings s;
  const std::uint64_t slots = args.concurrency.value_or(4 * cpus);
  s.write_slots = at_least_one(slots);
  // Computed from the write slots before their 0-to-1 correction.
  s.blob_concurrency =
      args.blob_concurrency ? at_least_one(*args.blob_concurrency) : std::max<std::uint64_t>(16, slots);
  s.batch_ops = at_least_one(args.batch_ops);
  s.batch_bytes = at_least_one(args.batch_bytes);
  s.account_split = at_least_one(args.account_split);
  s.read_ahead = at_least_one(args.read_ahead);
  s.retry_attempts = args.retry_attempts == 0 ? 1 : args.retry_attempts;
  s.write_timeout_secs = at_least_one(args.write_timeout);
  s.retry_budget_secs = args.retry_budget;
  s.fdb_txn_bytes = args.fdb_txn_bytes;
  s.max_ops_per_sec = args.max_ops_per_sec;
  return s;
}

}  // namespace migrate::cli
