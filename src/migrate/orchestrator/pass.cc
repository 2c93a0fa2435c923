#include "migrate/orchestrator/pass.h"

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/final_generation.h"
#include "migrate/orchestrator/finalize.h"
#include "migrate/orchestrator/preflight.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/fault/fault_point.h"
#include "platform/log/log.h"

namespace migrate::orchestrator {

namespace {


std::expected<PassOutcome, RunError> finalize_and_return(Context& ctx, uint64_t failed_accounts, bool mark,
                                                         std::stop_token st) {
  if (auto g = global::copy_final_global_data(ctx, st); !g) return std::unexpected(std::move(g.error()));
  platform::fault::fault_point("before-finalize");
  if (auto f = finalize::finalize_target(ctx, st); !f) return std::unexpected(std::move(f.error()));
  platform::fault::fault_point("after-finalize");
  if (mark) {
    if (auto m = finalize::record_accepted_errors(ctx, st); !m) return std::unexpected(std::move(m.error()));
  }
  return PassOutcome{failed_accounts, true};
}

}  // namespace

std::expected<PassOutcome, RunError> run_pass(Context& ctx, std::stop_token st) {
  // 1. Preflight.
  if (auto p = preflight::preflight_target(ctx, st); !p) return std::unexpected(std::move(p.error()));
  // 2. Notes.
  std::vector<model::ReportItem> notes;
  for (const auto& note : ctx.settings.notes) {
    model::ReportItem item;
    item.message = note;
    item.severity = model::Severity::Warning;
    item.category = model::ReportCategory::Skipped;
    notes.push_back(std::move(item));
  }
  if (auto r = ctx.record_reports(std::move(notes), std::nullopt, st); !r) return std::unexpected(std::move(r.error()));
  // 3. Source blob store.
  if (auto b = ctx.retry([&] { return ctx.source->blob_store(); }, st); !b) {
    return std::unexpected(RunError::store(std::move(b.error())));
  }
  // 4. Account plan.
  auto plan = account::plan_accounts(ctx, st);
  if (!plan) return std::unexpected(std::move(plan.error()));
  // 5. Settings copy.
  auto settings = ctx.steps->copy_settings(ctx, plan->removals_held, st);
  if (!settings) return std::unexpected(std::move(settings.error()));
  // 6. Shutdown.
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  // 7. Server stage.
  if (auto s = ctx.retry([&] { return ctx.target->start_server_stage(); }, st); !s) {
    return std::unexpected(RunError::store(std::move(s.error())));
  }
  // 8. Blob references of the settings.
  if (auto c = ctx.steps->check_blob_references(ctx, *settings, st); !c) return std::unexpected(std::move(c.error()));
  // 9. Account pass.
  if (auto a = account::run_account_pass(ctx, std::move(*plan), st); !a) return std::unexpected(std::move(a.error()));
  // 10. Global data.
  if (auto g = ctx.steps->copy_global_data(ctx, false, st); !g) return std::unexpected(std::move(g.error()));
  // 11. Phase counts.
  auto failed = ctx.count_failed_accounts(st);
  if (!failed) return std::unexpected(std::move(failed.error()));
  // 12. Incremental runs end here.
  if (!ctx.settings.final_style()) return PassOutcome{*failed, false};
  // 13. Final-style run with --allow-errors.
  if (ctx.settings.allow_errors) return finalize_and_return(ctx, *failed, true, st);
  // 14. The gates.
  if (*failed > 0) {
    TW_ERROR(kLogTarget, "not finalizing: accounts are in error (use --allow-errors to finalize anyway)",
             {"failed_accounts", *failed});
    return PassOutcome{*failed, false};
  }
  const uint64_t errors = ctx.stats.get(stats::Counter::Errors);
  if (errors > 0) {
    TW_ERROR(kLogTarget,
             "not finalizing: this run reported errors; fix them and run again, or accept the losses with "
             "--allow-errors",
             {"errors", errors});
    return PassOutcome{*failed, false};
  }
  auto outstanding = finalize::count_outstanding(ctx, st);
  if (!outstanding) return std::unexpected(std::move(outstanding.error()));
  if (*outstanding > 0) {
    TW_ERROR(kLogTarget,
             "not finalizing: objects and settings reported as failed are still missing in the target; fix them and "
             "run again, or accept the losses with --allow-errors",
             {"outstanding", *outstanding});
    return PassOutcome{*failed, false};
  }
  return finalize_and_return(ctx, *failed, false, st);
}

}  // namespace migrate::orchestrator
