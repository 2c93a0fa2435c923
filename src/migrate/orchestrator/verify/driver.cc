#include "migrate/orchestrator/verify/driver.h"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "migrate/orchestrator/verify/pass.h"
#include "platform/log/log.h"
#include "platform/text/decimal.h"

namespace migrate::orchestrator::verify {

namespace {

constexpr std::string_view kVerifyTarget = "migrate::orchestrator::verify";

// Logs "verify progress" one interval after the start and every interval
// after that, until stopped; missed ticks fire back to back.
void progress_ticker(std::stop_token st, std::chrono::milliseconds interval, const VerifyShared& shared) {
  std::mutex mutex;
  std::condition_variable_any wake;
  auto due = std::chrono::steady_clock::now();
  while (true) {
    due += interval;
    {
      std::unique_lock lock(mutex);
      if (wake.wait_until(lock, st, due, [] { return false; })) return;
      if (st.stop_requested()) return;
    }
    TW_INFO(kVerifyTarget, "verify progress", {"run_id", shared.run_id},
            {"registry_blobs_checked", shared.registry_blobs_checked.load()},
            {"registry_blobs", shared.registry_blobs.load()}, {"accounts_checked", shared.accounts_checked.load()},
            {"accounts", shared.accounts.load()}, {"mismatches", shared.mismatches.load()});
  }
}

}  // namespace

std::optional<int64_t> parse_accepted_errors(std::string_view text) { return platform::text::parse_signed_decimal(text); }

std::string verify_stats_text(uint64_t accounts_checked, uint64_t mismatches, uint64_t unexplained) {
  return fmt::format(R"({{"accounts_checked":{},"mismatches":{},"unexplained":{}}})", accounts_checked, mismatches,
                     unexplained);
}

std::expected<VerifySummary, RunError> run_verification(VerifySettings settings, const VerifyHandles& handles,
                                                        std::stop_token st) {
  const state::sqlite::StateDb& db = *handles.state;
  auto accepted = db.meta(state::MetaKey::AcceptedErrors).await_reply(st);
  if (!accepted) return std::unexpected(RunError::state(std::move(accepted.error())));
  bool final_done = settings.final_run;
  if (!final_done) {
    auto mark = db.meta(state::MetaKey::FinalDone).await_reply(st);
    if (!mark) return std::unexpected(RunError::state(std::move(mark.error())));
    final_done = mark->has_value();
  }
  auto blobs = retry::with_retry(settings.retry, [&] { return handles.target->blob_store(); }, st);
  if (!blobs) return std::unexpected(RunError::store(std::move(blobs.error())));
  auto started = db.start_run(state::RunMode::Verify).await_reply(st);
  if (!started) return std::unexpected(RunError::state(std::move(started.error())));

  VerifyShared shared;
  if (*accepted) shared.accepted_errors = parse_accepted_errors(**accepted);
  shared.settings = std::move(settings);
  shared.source = handles.source;
  shared.target = handles.target;
  shared.state = handles.state;
  shared.engine = handles.engine;
  shared.settings_rules = handles.settings_rules;
  shared.comparison = handles.comparison;
  shared.shutdown = handles.shutdown;
  shared.run_id = started->run_id;
  shared.final_done = final_done;

  std::expected<void, RunError> body;
  {
    std::optional<std::jthread> ticker;
    if (shared.settings.progress_interval && shared.settings.progress_interval->count() > 0) {
      ticker.emplace(progress_ticker, *shared.settings.progress_interval, std::cref(shared));
    }
    body = verify_pass(shared, st);
  }

  VerifySummary summary;
  summary.run_id = shared.run_id;
  summary.accounts_checked = shared.accounts_checked.load();
  summary.mismatches = shared.mismatches.load();
  summary.unexplained = shared.unexplained.load();
  if (!body && body.error().is_interrupted()) {
    summary.status = state::RunStatus::Interrupted;
  } else if (body && summary.unexplained == 0) {
    summary.status = state::RunStatus::Ok;
  } else {
    summary.status = state::RunStatus::Failed;
  }
  const std::string stats = verify_stats_text(summary.accounts_checked, summary.mismatches, summary.unexplained);
  auto finished = db.finish_run(summary.run_id, summary.status, stats).await_reply(st);
  if (!finished) return std::unexpected(RunError::state(std::move(finished.error())));
  TW_INFO(kVerifyTarget, "verify finished", {"run_id", summary.run_id}, {"status", state::stored_name(summary.status)},
          {"accounts_checked", summary.accounts_checked}, {"mismatches", summary.mismatches},
          {"unexplained", summary.unexplained});
  if (!body && !body.error().is_interrupted()) return std::unexpected(std::move(body.error()));
  return summary;
}

}  // namespace migrate::orchestrator::verify
