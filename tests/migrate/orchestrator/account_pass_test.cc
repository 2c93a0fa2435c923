#include <gtest/gtest.h>

#include "fakes.h"
#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/state_call.h"

namespace {

using namespace tw::testing;
using migrate::orchestrator::account::plan_accounts;
using migrate::orchestrator::account::run_account_pass;

// Tracks `tracked` accounts 1..tracked in phase done and lists all but
// `missing` of them in the source.
void track(Harness& h, uint32_t tracked, uint32_t missing) {
  // Queued together, the writer commits them in one batch.
  std::vector<state::sqlite::Reply<void>> replies;
  for (uint32_t id = 1; id <= tracked; ++id) {
    replies.push_back(h.state->set_account_phase(state::AccountChange{id, state::AccountChange::Synced{0x01FE, 5}}));
    replies.push_back(h.state->save_cursor(id, 1, state::CursorMode::Full, 9));
    if (id > missing) h.source->account_list.push_back(model::AccountEntry{5, id});
  }
  for (auto& r : replies) ASSERT_TRUE(r.await_reply().has_value());
}

TEST(AccountPass, TenMissingOfHundredAreRemoved) {
  Harness h;
  track(h, 100, 10);
  LogCapture logs;
  auto ctx = h.context();
  auto plan = plan_accounts(*ctx, {});
  ASSERT_TRUE(plan.has_value()) << plan.error().to_string();
  EXPECT_FALSE(plan->removals_held);
  EXPECT_EQ(plan->removals.size(), 10u);
  EXPECT_TRUE(plan->jobs.empty());
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::AccountsUnchanged), 90u);

  auto pass = run_account_pass(*ctx, std::move(*plan), {});
  ASSERT_TRUE(pass.has_value()) << pass.error().to_string();
  EXPECT_EQ(h.target->wiped.size(), 10u);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::AccountsRemoved), 10u);
  auto rows = h.state->accounts().await_reply();
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 90u);
  auto cursors = h.state->cursors(3).await_reply();
  ASSERT_TRUE(cursors);
  EXPECT_TRUE(cursors->empty());
  auto started = logs.with_message("account pass started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(std::get<uint64_t>(*started[0].field("accounts")), 0u);
  EXPECT_EQ(std::get<uint64_t>(*started[0].field("removed")), 10u);
  EXPECT_EQ(logs.with_message("account removed from source; wiping it in the target").size(), 10u);
}

TEST(AccountPass, ElevenMissingOfHundredAreKeptLoggedAndReported) {
  Harness h;
  track(h, 100, 11);
  LogCapture logs;
  auto ctx = h.context();
  auto plan = plan_accounts(*ctx, {});
  ASSERT_TRUE(plan.has_value());
  EXPECT_TRUE(plan->removals_held);
  EXPECT_TRUE(plan->removals.empty());
  const std::string message =
      "the source lists 11 fewer accounts than the state database (100 tracked); not wiping them. Check the source "
      "configuration or pass --allow-mass-removal";
  auto events = logs.with_message(message);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, platform::log::Level::Error);
  EXPECT_EQ(events[0].target, "migrate::orchestrator::account");
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::Errors), 1u);
  auto rows = h.state->report_rows(state::ReportFilter{}).await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].message, message);
  EXPECT_EQ((*rows)[0].severity, model::Severity::Error);
  EXPECT_EQ((*rows)[0].category, "skipped");
  EXPECT_FALSE((*rows)[0].account_id.has_value());

  ASSERT_TRUE(run_account_pass(*ctx, std::move(*plan), {}).has_value());
  EXPECT_TRUE(h.target->wiped.empty());
  EXPECT_EQ(h.state->accounts().await_reply()->size(), 100u);
}

TEST(AccountPass, GuardCases) {
  using migrate::orchestrator::account::mass_removal_guard_holds;
  EXPECT_FALSE(mass_removal_guard_holds(9, 10, false, false));
  EXPECT_TRUE(mass_removal_guard_holds(1, 1, true, false));
  EXPECT_FALSE(mass_removal_guard_holds(50, 60, false, true));
  EXPECT_FALSE(mass_removal_guard_holds(0, 10, true, false));
}

TEST(AccountPass, ChangedNewAndFinalRunAccountsGetJobsLargestFirst) {
  Harness h;
  // Account 1 done at 5, unchanged; 2 done at 5 but moved to 8; 3 new at 4; 4 new at 8.
  for (uint32_t id : {1u, 2u}) {
    ASSERT_TRUE(
        h.state->set_account_phase(state::AccountChange{id, state::AccountChange::Synced{0x01FE, 5}}).await_reply());
  }
  h.source->account_list = {{5, 1}, {8, 2}, {4, 3}, {8, 4}};
  auto ctx = h.context();
  auto plan = plan_accounts(*ctx, {});
  ASSERT_TRUE(plan.has_value());
  std::vector<uint32_t> ids;
  for (const auto& j : plan->jobs) ids.push_back(j.account_id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{4, 3, 2}));

  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  auto final_ctx = h.context(settings);
  auto final_plan = plan_accounts(*final_ctx, {});
  ASSERT_TRUE(final_plan.has_value());
  EXPECT_EQ(final_plan->jobs.size(), 4u);
}

TEST(AccountPass, RemovalWipeAccountErrorIsRecordedAsAccountFailure) {
  Harness h;
  track(h, 2, 1);
  h.target->fail = [](std::string_view op) -> std::optional<model::Error> {
    if (op == "wipe_account") return model::Error(model::ErrorClass::Account, "cannot read value");
    return std::nullopt;
  };
  auto ctx = h.context();
  auto plan = plan_accounts(*ctx, {});
  ASSERT_TRUE(plan.has_value());
  ASSERT_TRUE(run_account_pass(*ctx, std::move(*plan), {}).has_value());
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::AccountsFailed), 1u);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::AccountsRemoved), 0u);
  auto rows = h.state->accounts().await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].phase, state::AccountPhase::Error);
  EXPECT_EQ((*rows)[0].last_error, "account error: cannot read value");
  auto reports = h.state->report_rows(state::ReportFilter{}).await_reply();
  ASSERT_EQ(reports->size(), 1u);
  EXPECT_EQ((*reports)[0].category, "failed");
  EXPECT_EQ((*reports)[0].account_id, 1u);
}

TEST(AccountPass, FatalWipeErrorEndsThePass) {
  Harness h;
  track(h, 2, 1);
  h.target->fail = [](std::string_view op) -> std::optional<model::Error> {
    if (op == "wipe_account") return model::Error::fatal("store gone");
    return std::nullopt;
  };
  auto ctx = h.context();
  auto plan = plan_accounts(*ctx, {});
  auto pass = run_account_pass(*ctx, std::move(*plan), {});
  ASSERT_FALSE(pass.has_value());
  EXPECT_EQ(pass.error().to_string(), "fatal error: store gone");
}

TEST(AccountPass, SharedDeletionsAreReportedUnlessAllowed) {
  Harness h;
  h.target->shared = {model::SharedDeletion{model::SharedDeletion::Kind::SearchIndex, 0,
                                            "email, calendar and contact documents in the external ElasticSearch "
                                            "search store"}};
  auto ctx = h.context();
  ASSERT_TRUE(migrate::orchestrator::account::wipe_account(*ctx, 4, {}).has_value());
  auto rows = h.state->report_rows(state::ReportFilter{}).await_reply();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].message,
            "not deleted outside the target: search index of account 4: email, calendar and contact documents in the "
            "external ElasticSearch search store; pass --allow-shared-deletes to delete it");
  EXPECT_EQ((*rows)[0].severity, model::Severity::Warning);

  LogCapture logs;
  auto settings = test_settings();
  settings.allow_shared_deletes = true;
  auto allowed = h.context(settings);
  ASSERT_TRUE(migrate::orchestrator::account::wipe_account(*allowed, 5, {}).has_value());
  EXPECT_EQ(logs.with_message("deleting data in a shared service").size(), 1u);
  EXPECT_EQ(h.target->wiped, (std::vector<uint32_t>{4, 5}));
}

// Steps whose account job panics for one account.
class PanickingSteps : public tw::testing::TestSteps {
 public:
  std::expected<void, migrate::orchestrator::RunError> account_task(migrate::orchestrator::Context&,
                                                      migrate::orchestrator::account::AccountWork work, rt::Permit,
                                                      std::stop_token) override {
    if (work.account_id == 2) throw std::runtime_error("boom");
    return {};
  }
};

TEST(AccountPass, PanickingJobEndsThePassWithAWorkerError) {
  Harness h;
  track(h, 3, 1);
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  auto ctx = h.context(settings, std::make_shared<PanickingSteps>());
  auto plan = plan_accounts(*ctx, {});
  auto pass = run_account_pass(*ctx, std::move(*plan), {});
  ASSERT_FALSE(pass.has_value());
  EXPECT_EQ(pass.error().kind(), migrate::orchestrator::RunError::Kind::Worker);
  EXPECT_NE(pass.error().to_string().find("worker task failed: task "), std::string::npos);
  EXPECT_NE(pass.error().to_string().find("boom"), std::string::npos);
  EXPECT_TRUE(h.target->wiped.empty());
}

TEST(AccountPass, ShutdownStopsNewJobs) {
  Harness h;
  track(h, 4, 0);
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  h.shutdown.request();
  auto ctx = h.context(settings);
  auto plan = plan_accounts(*ctx, {});
  auto pass = run_account_pass(*ctx, std::move(*plan), {});
  ASSERT_FALSE(pass.has_value());
  EXPECT_TRUE(pass.error().is_interrupted());
  EXPECT_EQ(pass.error().to_string(), "interrupted by shutdown request");
}

}  // namespace
