#include <algorithm>

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/executor.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::account {

std::expected<void, RunError> run_account_pass(Context& ctx, AccountPlan plan, std::stop_token st) {
  TW_INFO("migrate::orchestrator::account", "account pass started", {"accounts", static_cast<uint64_t>(plan.jobs.size())},
          {"removed", static_cast<uint64_t>(plan.removals.size())});
  Context* c = &ctx;
  auto jobs = executor::run_with_slots<AccountWork>(
      std::move(plan.jobs), *ctx.write_slots, ctx.shutdown,
      [c](AccountWork work, rt::Permit permit, std::stop_token task_st) -> executor::TaskResult {
        return c->steps->account_task(*c, std::move(work), std::move(permit), task_st);
      },
      st);
  if (!jobs) return jobs;
  return executor::run_bounded<uint32_t>(
      std::move(plan.removals), static_cast<std::size_t>(std::max<uint64_t>(ctx.settings.write_slots, 1)),
      ctx.shutdown,
      [c](uint32_t id, std::stop_token task_st) -> executor::TaskResult { return remove_account(*c, id, task_st); },
      st);
}

}  // namespace migrate::orchestrator::account
