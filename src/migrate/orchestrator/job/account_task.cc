#include <fmt/format.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"

namespace migrate::orchestrator::job {

std::expected<void, RunError> run_account(Context& ctx, uint32_t account_id, std::optional<state::AccountRow> row,
                                          uint64_t change_counter, std::vector<state::FailedObject> failed,
                                          std::stop_token st) {
  auto job = std::make_unique<AccountJob>();
  job->context = &ctx;
  job->account_id = account_id;
  job->checkpoint = change_counter;
  auto source = ctx.source;
  auto counters = ctx.retry([&] { return source->change_counters(account_id, change_counter); }, st);
  if (!counters) return std::unexpected(RunError::store(std::move(counters.error())));
  for (std::size_t i = 0; i < model::COLLECTION_COUNT; ++i) job->collection_bounds[i] = (*counters)[i];
  for (std::size_t i = 0; i < LOG_SLOT_COUNT; ++i) job->log_bounds[i] = (*counters)[model::COLLECTION_COUNT + i];

  if (!row || !row->checkpoint) {
    std::optional<uint64_t> target;
    if (row && row->full_target) target = static_cast<uint64_t>(*row->full_target);
    return copy_account_full(target, *job, st);
  }
  const uint64_t checkpoint = static_cast<uint64_t>(*row->checkpoint);
  job->prior = PriorCompletion{checkpoint, row->synced};
  if (checkpoint > change_counter) {
    auto message = fmt::format("source change counter {} is below the checkpoint {}; copying the account again",
                               change_counter, checkpoint);
    if (auto r = restart_account(std::move(message), *job, st); !r) return r;
    return copy_account_full(std::nullopt, *job, st);
  }
  auto caught_up = run_account_job(std::move(failed), *job, st);
  if (!caught_up) return std::unexpected(std::move(caught_up.error()));
  if (*caught_up) ctx.add(stats::Counter::AccountsDelta, 1);
  return {};
}

}  // namespace migrate::orchestrator::job
