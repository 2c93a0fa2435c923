#include "migrate/orchestrator/run_loop.h"

#include <fmt/format.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/finalize.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"
#include "rt/sleep.h"

namespace migrate::orchestrator {

namespace {

constexpr std::string_view kErrorsRemain =
    "run finished with objects that could not be copied; list them with tarnwick-migrate report --severity error";

std::string id_list(const std::vector<int64_t>& ids) {
  return fmt::format("[{}]", fmt::join(ids, ", "));
}

struct Decision {
  state::RunStatus status = state::RunStatus::Ok;
  bool verify = false;
};

Decision decide(const Context& ctx, const std::expected<PassOutcome, RunError>& pass, uint64_t errors) {
  if (!pass) {
    if (pass.error().is_interrupted()) return {state::RunStatus::Interrupted, false};
    TW_ERROR(kLogTarget, "run failed", {"error", pass.error().to_string()});
    return {state::RunStatus::Failed, false};
  }
  if (pass->failed_accounts > 0) {
    TW_ERROR(kLogTarget, "run finished with failed accounts", {"failed_accounts", pass->failed_accounts});
    return {state::RunStatus::Failed, pass->finalized};
  }
  if (pass->finalized) {
    if (errors == 0) return {state::RunStatus::Ok, true};
    if (ctx.settings.allow_errors) {
      TW_WARN(kLogTarget,
              "objects that could not be copied were accepted with --allow-errors; list them with tarnwick-migrate "
              "report --severity error",
              {"errors", errors});
      return {state::RunStatus::Ok, true};
    }
    TW_ERROR(kLogTarget, kErrorsRemain, {"errors", errors});
    return {state::RunStatus::Failed, true};
  }
  if (ctx.settings.final_style()) return {state::RunStatus::Failed, false};
  if (errors == 0) return {state::RunStatus::Ok, false};
  TW_ERROR(kLogTarget, kErrorsRemain, {"errors", errors});
  return {state::RunStatus::Failed, false};
}

}  // namespace

std::string stats_text(const stats::StatsSnapshot& snapshot, const std::optional<std::string>& error) {
  auto json = snapshot.to_json();
  if (error) json["error"] = *error;
  return json.dump();
}

rt::Task<void> spawn_progress_ticker(std::shared_ptr<Context> ctx, std::chrono::milliseconds interval) {
  return rt::spawn([ctx = std::move(ctx), interval](std::stop_token st) {
    auto next = std::chrono::steady_clock::now() + interval;
    while (rt::sleep_until(next, st)) {
      stats::emit_progress(ctx->stats.snapshot(), ctx->run_id);
      next += interval;
    }
  });
}

std::expected<RunOutcome, RunError> run_loop(RunInputs inputs, std::stop_token st) {
  const auto state_db = inputs.handles.state;
  auto started = await_state(state_db->start_run(inputs.settings.mode), st);
  if (!started) return std::unexpected(std::move(started.error()));
  if (!started->interrupted.empty()) {
    TW_WARN(kLogTarget, "previous runs were interrupted; resuming from saved progress",
            {"runs", id_list(started->interrupted)});
  }
  auto ctx = std::make_shared<Context>(std::move(inputs.settings), started->run_id, started->interrupted,
                                       std::move(inputs.handles));

  std::optional<rt::Task<void>> ticker;
  if (ctx->settings.progress_interval > std::chrono::milliseconds::zero()) {
    ticker.emplace(spawn_progress_ticker(ctx, ctx->settings.progress_interval));
  }
  auto pass = run_pass(*ctx, st);
  if (ticker) {
    ticker->abort();
    ticker->join();
  }

  RunOutcome outcome;
  outcome.run_id = ctx->run_id;
  outcome.interrupted_runs = ctx->interrupted_runs;
  outcome.stats = ctx->stats.snapshot();
  const Decision decision = decide(*ctx, pass, outcome.stats[stats::Counter::Errors]);
  outcome.status = decision.status;
  std::optional<std::string> error_text;
  if (!pass && !pass.error().is_interrupted()) {
    error_text = pass.error().to_string();
    outcome.error = pass.error();
  }
  const std::string text = stats_text(outcome.stats, error_text);
  if (auto f = await_state(state_db->finish_run(ctx->run_id, decision.status, text), st); !f) {
    return std::unexpected(std::move(f.error()));
  }
  TW_INFO(kLogTarget, "run finished", {"run_id", ctx->run_id}, {"status", state::stored_name(decision.status)},
          {"stats", text});
  // Only a run that ended ok records its data categories; after a failed or
  // interrupted one the previous selection stays the one on record.
  if (decision.status == state::RunStatus::Ok) {
    const std::string categories = model::Category::join_names(ctx->settings.categories);
    if (auto m = await_state(state_db->set_meta(state::MetaKey::Categories, categories), st); !m) {
      return std::unexpected(std::move(m.error()));
    }
  }
  if (!decision.verify) return outcome;

  // Verification reads the new target; reading anything else in its place
  // could only pass unchecked data as verified.
  if (!inputs.verification_reader) {
    return std::unexpected(RunError::store(model::Error::fatal("no verification reader: the target was not verified")));
  }
  model::Source& reader = *inputs.verification_reader;
  auto summary = ctx->steps->verify(*ctx, reader, st);
  if (!summary) return std::unexpected(std::move(summary.error()));
  outcome.verification = *summary;
  auto& verification = *outcome.verification;
  if (verification.status == state::RunStatus::Interrupted) {
    outcome.status = state::RunStatus::Interrupted;
    TW_WARN(kLogTarget,
            "finalize completed but verification was interrupted: the final run is not marked done; repeat the "
            "command (run --final, or rollback with the same --state)");
    return outcome;
  }
  if (verification.status != state::RunStatus::Ok) {
    TW_ERROR(kLogTarget,
             "finalize completed but verification failed: the final run is not marked done; fix the reported "
             "mismatches and repeat the command (run --final, or rollback with the same --state)");
    return outcome;
  }
  if (decision.status != state::RunStatus::Ok) {
    TW_ERROR(kLogTarget,
             "finalize completed but the run reported errors: the final run is not marked done; fix them and repeat "
             "the command (run --final, or rollback with the same --state), or accept them with --allow-errors");
    return outcome;
  }
  auto spam = ctx->steps->verify_spam_model(*ctx, reader, st);
  if (!spam) return std::unexpected(std::move(spam.error()));
  if (*spam > 0) {
    verification.status = state::RunStatus::Failed;
    verification.mismatches += *spam;
    verification.unexplained += *spam;
    TW_ERROR(kLogTarget,
             "the spam model written by the final step does not match the source: the final run is not marked done; "
             "repeat the command (run --final, or rollback with the same --state)",
             {"mismatches", *spam});
    return outcome;
  }
  if (auto m = finalize::mark_final_done(*ctx, st); !m) return std::unexpected(std::move(m.error()));
  return outcome;
}

}  // namespace migrate::orchestrator
