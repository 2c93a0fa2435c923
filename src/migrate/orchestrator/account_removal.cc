#include <fmt/format.h>

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"

namespace migrate::orchestrator::account {

std::expected<void, RunError> wipe_account(Context& ctx, uint32_t account_id, std::stop_token st) {
  auto shared = ctx.retry([&] { return ctx.target->shared_deletions(account_id); }, st);
  if (!shared) return std::unexpected(RunError::store(std::move(shared.error())));
  if (!shared->empty()) {
    if (ctx.settings.allow_shared_deletes) {
      for (const auto& d : *shared) TW_WARN(kLogTarget, "deleting data in a shared service", {"deletion", d.display()});
    } else {
      std::vector<model::ReportItem> items;
      for (const auto& d : *shared) {
        model::ReportItem item;
        item.message =
            fmt::format("not deleted outside the target: {}; pass --allow-shared-deletes to delete it", d.display());
        item.severity = model::Severity::Warning;
        item.category = model::ReportCategory::Skipped;
        items.push_back(std::move(item));
      }
      auto recorded = ctx.record_reports(std::move(items), account_id, st);
      if (!recorded) return recorded;
    }
  }
  auto wiped = ctx.retry([&] { return ctx.target->wipe_account(account_id); }, st);
  if (!wiped) return std::unexpected(RunError::store(std::move(wiped.error())));
  return {};
}

std::expected<void, RunError> remove_account(Context& ctx, uint32_t account_id, std::stop_token st) {
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  TW_INFO(kLogTarget, "account removed from source; wiping it in the target", {"account_id", account_id});
  std::expected<void, RunError> outcome = wipe_account(ctx, account_id, st);
  if (outcome) {
    outcome = await_state(
        ctx.state->set_account_phase(state::AccountChange{account_id, state::AccountChange::Removed{}}), st);
    if (outcome) ctx.add(stats::Counter::AccountsRemoved, 1);
  }
  return record_account_failure(ctx, account_id, std::move(outcome), st);
}

std::expected<void, RunError> record_account_failure(Context& ctx, uint32_t account_id,
                                                     std::expected<void, RunError> outcome, std::stop_token st) {
  if (outcome || outcome.error().kind() != RunError::Kind::Store ||
      outcome.error().store_error().error_class() == model::ErrorClass::Fatal) {
    return outcome;
  }
  std::string text = outcome.error().to_string();
  TW_ERROR(kLogTarget, "account failed", {"account_id", account_id}, {"error", text});
  auto changed = await_state(
      ctx.state->set_account_phase(state::AccountChange{account_id, state::AccountChange::Failed{text}}), st);
  if (!changed) return changed;
  ctx.add(stats::Counter::AccountsFailed, 1);
  model::ReportItem item;
  item.message = std::move(text);
  item.severity = model::Severity::Error;
  item.category = model::ReportCategory::Failed;
  std::vector<model::ReportItem> items;
  items.push_back(std::move(item));
  return ctx.record_reports(std::move(items), account_id, st);
}

}  // namespace migrate::orchestrator::account
