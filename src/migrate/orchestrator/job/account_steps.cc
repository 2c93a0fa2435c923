#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::job {

// The source and target interfaces do not carry account pointers or share
// notifications yet; these steps stand in and say so at debug level.
std::expected<void, RunError> run_pointer_step(AccountJob& job, bool sieve_only, std::stop_token) {
  TW_DEBUG("migrate::orchestrator::job", "account pointer copy not yet available; skipped",
           {"account_id", job.account_id}, {"sieve_only", sieve_only});
  return {};
}

std::expected<void, RunError> run_share_step(AccountJob& job, std::stop_token) {
  TW_DEBUG("migrate::orchestrator::job", "share notification copy not yet available; skipped",
           {"account_id", job.account_id});
  return {};
}

std::expected<void, RunError> fix_counters(AccountJob& job, std::stop_token st) {
  Context& ctx = *job.context;
  auto source = ctx.source;
  auto counters = ctx.retry([&] { return source->account_counters(job.account_id); }, st);
  if (!counters) return std::unexpected(RunError::store(std::move(counters.error())));
  auto target = ctx.target;
  auto raised = ctx.retry([&] { return target->raise_counters(job.account_id, *counters); }, st);
  if (!raised) return std::unexpected(RunError::store(std::move(raised.error())));
  return {};
}

}  // namespace migrate::orchestrator::job
