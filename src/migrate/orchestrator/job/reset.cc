#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/state_call.h"

namespace migrate::orchestrator::job {

std::expected<void, RunError> reset_account(AccountJob& job, std::stop_token st) {
  Context& ctx = *job.context;
  if (auto wiped = account::wipe_account(ctx, job.account_id, st); !wiped) return wiped;
  state::AccountChange change{job.account_id, state::AccountChange::Wiped{ctx.run_id}};
  if (auto r = await_state(ctx.state->set_account_phase(std::move(change)), st); !r) return r;
  job.cursors.clear();
  job.prior.reset();
  ctx.add(stats::Counter::AccountsWiped, 1);
  return {};
}

std::expected<void, RunError> restart_account(std::string message, AccountJob& job, std::stop_token st) {
  model::ReportItem item;
  item.message = std::move(message);
  item.severity = model::Severity::Warning;
  item.category = model::ReportCategory::Changed;
  if (auto r = job.context->record_reports({std::move(item)}, job.account_id, st); !r) return r;
  return reset_account(job, st);
}

}  // namespace migrate::orchestrator::job
