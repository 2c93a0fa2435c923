#include <fmt/format.h>

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"

namespace migrate::orchestrator::job {
namespace {

// The categories of account data (principals to push subscriptions).
constexpr model::CategorySet kAccountCategories = 0x1FE;

}  // namespace

std::expected<void, RunError> refresh_unchanged(AccountJob& job, std::stop_token st) {
  if (auto r = load_cursors(job, st); !r) return r;
  if (auto r = copy_pointers(job, PointerScope::All, st); !r) return r;
  if (auto r = apply_share_notifications(job, st); !r) return r;
  if (auto r = fix_counters(job, st); !r) return r;
  job.context->add(stats::Counter::AccountsUnchanged, 1);
  return {};
}

std::expected<void, RunError> copy_account(Context& ctx, account::AccountWork work, std::stop_token st) {
  const uint32_t account_id = work.account_id;
  const uint64_t change_counter = work.change_counter;
  std::optional<state::AccountRow>& row = work.row;
  std::vector<state::FailedObject>& failed = work.failed;
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  auto source = ctx.source;
  if (auto opened = ctx.retry([&] { return source->blob_store(); }, st); !opened)
    return std::unexpected(RunError::store(std::move(opened.error())));
  auto counters = ctx.retry([&] { return source->change_counters(account_id, change_counter); }, st);
  if (!counters) return std::unexpected(RunError::store(std::move(counters.error())));

  // Held apart from the caller: the full copy and the catch-up may nest.
  auto job = std::make_unique<AccountJob>();
  job->context = &ctx;
  job->account_id = account_id;
  job->checkpoint = change_counter;
  for (std::size_t i = 0; i < model::COLLECTION_COUNT; ++i) job->collection_bounds[i] = (*counters)[i];
  for (std::size_t i = 0; i < LOG_SLOT_COUNT; ++i) job->log_bounds[i] = (*counters)[model::COLLECTION_COUNT + i];

  if (!row || !row->checkpoint) {
    std::optional<uint64_t> target;
    if (row && row->full_target) target = static_cast<uint64_t>(*row->full_target);
    return copy_account_full(target, *job, st);
  }
  const uint64_t checkpoint = static_cast<uint64_t>(*row->checkpoint);
  job->prior = PriorCompletion{checkpoint, row->synced};
  if (change_counter < checkpoint) {
    auto message = fmt::format("source change counter {} is below the checkpoint {}; copying the account again",
                               change_counter, checkpoint);
    if (auto r = restart_account(std::move(message), *job, st); !r) return r;
    return copy_account_full(std::nullopt, *job, st);
  }
  const model::CategorySet wanted = ctx.settings.categories & kAccountCategories;
  if (change_counter == checkpoint && row->phase == state::AccountPhase::Done && (row->synced & wanted) == wanted &&
      failed.empty()) {
    return refresh_unchanged(*job, st);
  }
  auto caught_up = run_account_job(std::move(failed), *job, st);
  if (!caught_up) return std::unexpected(std::move(caught_up.error()));
  if (*caught_up) ctx.add(stats::Counter::AccountsDelta, 1);
  return {};
}

std::expected<void, RunError> run_account(Context& ctx, account::AccountWork work, std::stop_token st) {
  const uint32_t account_id = work.account_id;
  auto outcome = copy_account(ctx, std::move(work), st);
  return account::record_account_failure(ctx, account_id, std::move(outcome), st);
}

}  // namespace migrate::orchestrator::job
