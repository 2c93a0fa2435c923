#include "migrate/orchestrator/run_loop.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace {

using namespace tw::testing;
using migrate::orchestrator::run_loop;
using migrate::orchestrator::RunInputs;

RunInputs inputs(Harness& h, migrate::orchestrator::RunSettings settings = test_settings(),
                 std::shared_ptr<migrate::orchestrator::PassSteps> steps = {}) {
  // The fakes' verification ignores its reader.
  return RunInputs{std::move(settings), h.handles(std::move(steps)), h.source};
}

std::optional<state::RunRow> run_row(Harness& h, int64_t id) {
  auto runs = h.state->recent_runs(100).await_reply();
  for (auto& r : *runs)
    if (r.id == id) return r;
  return std::nullopt;
}

TEST(RunLoop, InterruptedRunsAreResumed) {
  Harness h;
  ASSERT_TRUE(h.state->start_run(state::RunMode::Incremental).await_reply());
  ASSERT_TRUE(h.state->start_run(state::RunMode::Incremental).await_reply());
  h.source->account_list = {{3, 1}};
  LogCapture logs;
  auto out = run_loop(inputs(h));
  ASSERT_TRUE(out.has_value()) << out.error().to_string();
  // Starting run 2 already marked run 1; this run marks run 2.
  EXPECT_EQ(out->interrupted_runs, (std::vector<int64_t>{2}));
  auto warned = logs.with_message("previous runs were interrupted; resuming from saved progress");
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0].level, platform::log::Level::Warn);
  EXPECT_EQ(std::get<std::string>(*warned[0].field("runs")), "[2]");
  EXPECT_EQ(out->status, state::RunStatus::Ok);
  EXPECT_EQ(run_row(h, 1)->status, state::RunStatus::Interrupted);
  auto row = run_row(h, out->run_id);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->status, state::RunStatus::Ok);
  auto stats = platform::json::parse(*row->stats);
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->size(), 21u);
  EXPECT_EQ(logs.with_message("run finished").size(), 1u);
}

// Steps that request a shutdown while the settings are copied.
class ShutdownDuringSettings : public tw::testing::TestSteps {
 public:
  explicit ShutdownDuringSettings(migrate::orchestrator::ShutdownFlag flag) : flag_(std::move(flag)) {}
  std::expected<migrate::orchestrator::SettingsOutcome, migrate::orchestrator::RunError> copy_settings(
      migrate::orchestrator::Context&, bool, std::stop_token) override {
    flag_.request();
    return migrate::orchestrator::SettingsOutcome{};
  }

 private:
  migrate::orchestrator::ShutdownFlag flag_;
};

TEST(RunLoop, ShutdownRequestEndsTheRunAsInterrupted) {
  Harness h;
  auto out = run_loop(inputs(h, test_settings(), std::make_shared<ShutdownDuringSettings>(h.shutdown)));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->status, state::RunStatus::Interrupted);
  EXPECT_FALSE(out->error.has_value());
  EXPECT_FALSE(h.target->stage_started);
  auto row = run_row(h, out->run_id);
  EXPECT_EQ(row->status, state::RunStatus::Interrupted);
  EXPECT_EQ(row->stats->find("\"error\""), std::string::npos);

  // The pass itself answers the interruption with its message.
  Harness h2;
  auto ctx = h2.context(test_settings(), std::make_shared<ShutdownDuringSettings>(h2.shutdown));
  auto pass = migrate::orchestrator::run_pass(*ctx, {});
  ASSERT_FALSE(pass.has_value());
  EXPECT_EQ(pass.error().to_string(), "interrupted by shutdown request");
}

TEST(RunLoop, PreflightFailureIsRecordedWithTheErrorKey) {
  Harness h;
  h.target->target_state = model::TargetState::foreign();
  LogCapture logs;
  auto out = run_loop(inputs(h));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->status, state::RunStatus::Failed);
  const std::string text = "preflight check failed: the target store contains data that was not written by this tool";
  ASSERT_TRUE(out->error.has_value());
  EXPECT_EQ(out->error->to_string(), text);
  auto stats = platform::json::parse(*run_row(h, out->run_id)->stats);
  EXPECT_EQ(stats->size(), 22u);
  EXPECT_EQ((*stats)["error"], text);
  auto failed = logs.with_message("run failed");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*failed[0].field("error")), text);
}

// A run records its data categories only when it ends ok: a failed run
// (here its preflight) leaves the earlier selection on record.
TEST(RunLoop, OnlyARunThatEndsOkRecordsItsCategories) {
  Harness h;
  ASSERT_TRUE(h.state->set_meta(state::MetaKey::Categories, "mail").await_reply());
  auto settings = test_settings();
  settings.categories = 0x0007;
  h.target->target_state = model::TargetState::foreign();
  auto failed = run_loop(inputs(h, settings));
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->status, state::RunStatus::Failed);
  EXPECT_EQ(*h.state->meta(state::MetaKey::Categories).await_reply(), "mail");

  Harness fresh;
  auto ok = run_loop(inputs(fresh, settings));
  ASSERT_TRUE(ok.has_value()) << ok.error().to_string();
  EXPECT_EQ(ok->status, state::RunStatus::Ok);
  EXPECT_EQ(*fresh.state->meta(state::MetaKey::Categories).await_reply(), "settings,principals,mail");
}

// Steps whose verification finds the target as the source.
class PassingVerification : public tw::testing::TestSteps {
 public:
  std::expected<migrate::orchestrator::verify::VerifySummary, migrate::orchestrator::RunError> verify(
      migrate::orchestrator::Context&, model::Source&, std::stop_token) override {
    return migrate::orchestrator::verify::VerifySummary{};
  }
};

TEST(RunLoop, FinalRunFinalizesVerifiesAndMarksDone) {
  Harness h;
  h.source->account_list = {{3, 1}, {4, 2}};
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  auto steps = std::make_shared<PassingVerification>();
  auto out = run_loop(inputs(h, settings, steps));
  ASSERT_TRUE(out.has_value()) << out.error().to_string();
  EXPECT_EQ(out->status, state::RunStatus::Ok);
  ASSERT_TRUE(out->verification.has_value());
  EXPECT_EQ(h.target->finalize_calls, 1);
  EXPECT_TRUE(h.target->stage_started);
  auto done = h.state->meta(state::MetaKey::FinalDone).await_reply();
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(done->has_value());

  // A later run refuses to write without --force-after-final.
  auto again = run_loop(inputs(h, settings, steps));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->status, state::RunStatus::Failed);
  EXPECT_EQ(again->error->to_string(),
            "preflight check failed: the final run has already completed and v1 may be live; use "
            "--force-after-final to write anyway");
}

// Steps whose verification finds differences.
class FailingVerification : public tw::testing::TestSteps {
 public:
  std::expected<migrate::orchestrator::verify::VerifySummary, migrate::orchestrator::RunError> verify(
      migrate::orchestrator::Context&, model::Source&, std::stop_token) override {
    migrate::orchestrator::verify::VerifySummary summary;
    summary.status = state::RunStatus::Failed;
    return summary;
  }
};

TEST(RunLoop, FinalRunWithoutAVerificationIsNotMarkedDone) {
  // The default verification cannot compare the settings yet: the final run
  // ends with that error and must not count as done.
  Harness h;
  h.source->account_list = {{3, 1}};
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  auto out = run_loop(inputs(h, settings));
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().to_string(), "fatal error: the settings verification is not yet available");
  auto done = h.state->meta(state::MetaKey::FinalDone).await_reply();
  ASSERT_TRUE(done.has_value());
  EXPECT_FALSE(done->has_value());

  // A verification that finds differences does not mark it done either.
  auto failed = run_loop(inputs(h, settings, std::make_shared<FailingVerification>()));
  ASSERT_TRUE(failed.has_value()) << failed.error().to_string();
  ASSERT_TRUE(failed->verification.has_value());
  EXPECT_EQ(failed->verification->status, state::RunStatus::Failed);
  EXPECT_FALSE(h.state->meta(state::MetaKey::FinalDone).await_reply()->has_value());
}

TEST(RunLoop, FinalizedRunWithoutAVerificationReaderIsNotMarkedDone) {
  Harness h;
  h.source->account_list = {{3, 1}};
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  auto in = inputs(h, settings, std::make_shared<PassingVerification>());
  in.verification_reader = nullptr;
  auto out = run_loop(std::move(in));
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().to_string(), "fatal error: no verification reader: the target was not verified");
  EXPECT_EQ(h.target->finalize_calls, 1);
  EXPECT_FALSE(h.state->meta(state::MetaKey::FinalDone).await_reply()->has_value());
}

TEST(RunLoop, FinalRunWithAFailedAccountDoesNotFinalize) {
  Harness h;
  ASSERT_TRUE(h.state->set_account_phase(state::AccountChange{1, state::AccountChange::Failed{"bad"}}).await_reply());
  h.source->account_list = {{3, 1}};
  // The account keeps failing in the final run.
  h.source->fail = [](std::string_view op) -> std::optional<model::Error> {
    if (op == "account_counters") return model::Error(model::ErrorClass::Account, "unreadable account");
    return std::nullopt;
  };
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  LogCapture logs;
  auto out = run_loop(inputs(h, settings));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->status, state::RunStatus::Failed);
  EXPECT_EQ(h.target->finalize_calls, 0);
  auto gate = logs.with_message("not finalizing: accounts are in error (use --allow-errors to finalize anyway)");
  ASSERT_EQ(gate.size(), 1u);
  EXPECT_EQ(std::get<uint64_t>(*gate[0].field("failed_accounts")), 1u);
  EXPECT_EQ(logs.with_message("run finished with failed accounts").size(), 1u);
  EXPECT_FALSE(out->verification.has_value());

  // With --allow-errors the target is finalized and the mark recorded.
  settings.allow_errors = true;
  auto allowed = run_loop(inputs(h, settings, std::make_shared<FailingVerification>()));
  ASSERT_TRUE(allowed.has_value());
  EXPECT_EQ(h.target->finalize_calls, 1);
  auto mark = h.state->meta(state::MetaKey::AcceptedErrors).await_reply();
  EXPECT_EQ(**mark, std::to_string(allowed->run_id));
  // Failed accounts keep the run failed; verification runs but final_done is not written.
  EXPECT_EQ(allowed->status, state::RunStatus::Failed);
  EXPECT_TRUE(allowed->verification.has_value());
  EXPECT_FALSE(h.state->meta(state::MetaKey::FinalDone).await_reply()->has_value());
}

TEST(RunLoop, ProgressEventsFollowTheInterval) {
  Harness h;
  auto settings = test_settings();
  settings.progress_interval = std::chrono::milliseconds(20);
  // Steps whose settings copy takes a while.
  class Slow : public tw::testing::TestSteps {
    std::expected<migrate::orchestrator::SettingsOutcome, migrate::orchestrator::RunError> copy_settings(
        migrate::orchestrator::Context&, bool, std::stop_token) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(110));
      return migrate::orchestrator::SettingsOutcome{};
    }
  };
  LogCapture logs;
  auto out = run_loop(inputs(h, settings, std::make_shared<Slow>()));
  ASSERT_TRUE(out.has_value());
  auto events = logs.with_message("progress");
  EXPECT_GE(events.size(), 3u);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].target, "progress");
  EXPECT_EQ(std::get<int64_t>(*events[0].field("run_id")), out->run_id);
}

}  // namespace
