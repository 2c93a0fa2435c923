#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::job {

void restrict_pointers(PointerScope scope, model::AccountPointers& p) {
  switch (scope) {
    case PointerScope::AllButSieve:
      p.active_script.reset();
      break;
    case PointerScope::SieveOnly:
      p = model::AccountPointers{std::move(p.active_script), {}, {}, {}, {}, {}};
      break;
    case PointerScope::All:
      break;
  }
}

std::expected<void, RunError> copy_pointers(AccountJob& job, PointerScope scope, std::stop_token st) {
  Context& ctx = *job.context;
  auto source = ctx.source;
  const uint32_t account = job.account_id;
  auto pointers = ctx.retry([&] { return source->account_pointers(account); }, st);
  if (!pointers) return std::unexpected(RunError::store(std::move(pointers.error())));
  pointers->retain_categories(ctx.settings.categories);
  restrict_pointers(scope, *pointers);
  if (!pointers->carries_any()) return {};
  auto target = ctx.target;
  auto items = ctx.retry([&] { return target->write_pointers(account, *pointers); }, st);
  if (!items) return std::unexpected(RunError::store(std::move(items.error())));
  return ctx.record_reports(std::move(*items), account, st);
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
