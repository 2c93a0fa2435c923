#include "migrate/orchestrator/finalize.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "migrate/orchestrator/pass.h"

namespace {

using namespace tw::testing;
using migrate::orchestrator::finalize::parse_signed;

TEST(Finalize, AcceptedErrorsText) {
  EXPECT_EQ(parse_signed("+12"), 12);
  EXPECT_EQ(parse_signed("-3"), -3);
  EXPECT_EQ(parse_signed("-9223372036854775808"), INT64_MIN);
  for (auto bad : {"", "+", "-", "12a", "9223372036854775808"}) EXPECT_FALSE(parse_signed(bad).has_value()) << bad;

  Harness h;
  auto ctx = h.context();
  EXPECT_EQ(*migrate::orchestrator::finalize::accepted_errors(*ctx, {}), 0);
  ASSERT_TRUE(h.state->set_meta(state::MetaKey::AcceptedErrors, "x1").await_reply());
  EXPECT_EQ(*migrate::orchestrator::finalize::accepted_errors(*ctx, {}), 0);
  ASSERT_TRUE(migrate::orchestrator::finalize::record_accepted_errors(*ctx, {}).has_value());
  EXPECT_EQ(*migrate::orchestrator::finalize::accepted_errors(*ctx, {}), ctx->run_id);
}

TEST(Finalize, CountMissingObjects) {
  Harness h;
  using C = model::Collection;
  // Source holds 1, 2 (undecodable) and 3; 4 was deleted. Target holds 3.
  h.source->documents[{5, C::Email}] = {1, 2, 3};
  h.source->undecodable = {2};
  h.target->present[{5, C::Email}] = {3};
  auto ctx = h.context();
  std::vector<uint32_t> scratch;
  auto n = migrate::orchestrator::finalize::count_missing_objects(*ctx, 5, C::Email, {1, 2, 3, 4}, scratch, {});
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 2u);
  EXPECT_EQ(scratch, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(Finalize, AccountMarkerSkipsASecondFinalize) {
  Harness h;
  auto ctx = h.context();
  ASSERT_TRUE(migrate::orchestrator::finalize::finalize_account(*ctx, 3, {}).has_value());
  ASSERT_TRUE(migrate::orchestrator::finalize::finalize_account(*ctx, 3, {}).has_value());
  EXPECT_EQ(h.target->finalized_accounts, (std::vector<uint32_t>{3}));
  auto cursors = h.state->cursors(3).await_reply();
  ASSERT_EQ(cursors->size(), 1u);
  EXPECT_EQ((*cursors)[0].mode, state::CursorMode::Finalized);
  EXPECT_EQ((*cursors)[0].last_id, 1);
}

// Steps that know one missing stock tag.
class StockTags : public tw::testing::TestSteps {
 public:
  std::expected<std::vector<model::RegistryObject>, migrate::orchestrator::RunError> missing_stock_spam_tags(
      migrate::orchestrator::Context&, const std::vector<model::RegistryObject>&) override {
    return std::vector<model::RegistryObject>{
        model::RegistryObject{"x:SpamTag", 3, platform::json::parse("{\"tag\":\"SPAM\",\"score\":0.5}").value()},
        model::RegistryObject{"x:SpamTag", 4, platform::json::parse("{\"tag\":\"HAM\",\"score\":3.0}").value()}};
  }
};

TEST(Finalize, TargetFinalizeFinalizesDoneAccountsAndAddsStockTags) {
  Harness h;
  ASSERT_TRUE(h.state->set_account_phase(state::AccountChange{1, state::AccountChange::Synced{0, 3}}).await_reply());
  ASSERT_TRUE(h.state->set_account_phase(state::AccountChange{2, state::AccountChange::Failed{"x"}}).await_reply());
  LogCapture logs;
  auto ctx = h.context(test_settings(), std::make_shared<StockTags>());
  auto r = migrate::orchestrator::finalize::finalize_target(*ctx, {});
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  EXPECT_EQ(h.target->finalized_accounts, (std::vector<uint32_t>{1}));
  EXPECT_EQ(h.target->finalize_calls, 1);
  EXPECT_EQ(h.target->registry_writes.size(), 2u);
  auto events = logs.with_message("finalizing target");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<uint64_t>(*events[0].field("accounts")), 1u);
  auto rows = h.state->report_rows(state::ReportFilter{}).await_reply();
  ASSERT_EQ(rows->size(), 2u);
  std::set<std::string> messages;
  for (const auto& row : *rows) messages.insert(row.message);
  EXPECT_TRUE(messages.contains("stock spam filter tag SPAM added with score 0.5, missing from the migrated settings"));
  EXPECT_TRUE(messages.contains("stock spam filter tag HAM added with score 3, missing from the migrated settings"));

  // A rollback adds no stock tags.
  Harness r2;
  auto settings = test_settings();
  settings.rollback = true;
  settings.mode = state::RunMode::Rollback;
  auto rb = r2.context(settings, std::make_shared<StockTags>());
  ASSERT_TRUE(migrate::orchestrator::finalize::finalize_target(*rb, {}).has_value());
  EXPECT_TRUE(r2.target->registry_writes.empty());
}

TEST(Finalize, OutstandingFailuresHoldTheFinalRun) {
  Harness h;
  h.source->account_list = {{1, 7}};
  ASSERT_TRUE(h.state->set_account_phase(state::AccountChange{7, state::AccountChange::Synced{0x01FE, 1}}).await_reply());
  h.source->documents[{7, model::Collection::Email}] = {11};
  // An earlier run's failed object that the target still lacks.
  ASSERT_TRUE(h.state->start_run(state::RunMode::Incremental).await_reply());
  state::ReportRow row;
  row.run_id = 1;
  row.severity = model::Severity::Error;
  row.category = "failed";
  row.account_id = 7;
  row.object = "email";
  row.object_id = 11;
  row.message = "cannot write";
  ASSERT_TRUE(h.state->insert_reports({row}).await_reply());
  auto settings = test_settings();
  settings.mode = state::RunMode::Final;
  auto ctx = h.context(settings);
  auto n = migrate::orchestrator::finalize::count_outstanding(*ctx, {});
  ASSERT_TRUE(n.has_value()) << n.error().to_string();
  EXPECT_EQ(*n, 1u);

  LogCapture logs;
  auto pass = migrate::orchestrator::run_pass(*ctx, {});
  ASSERT_TRUE(pass.has_value()) << pass.error().to_string();
  EXPECT_FALSE(pass->finalized);
  auto gate = logs.with_message(
      "not finalizing: objects and settings reported as failed are still missing in the target; fix them and run "
      "again, or accept the losses with --allow-errors");
  ASSERT_EQ(gate.size(), 1u);
  EXPECT_EQ(std::get<uint64_t>(*gate[0].field("outstanding")), 1u);

  h.target->present[{7, model::Collection::Email}] = {11};
  auto repaired = migrate::orchestrator::finalize::count_outstanding(*ctx, {});
  EXPECT_EQ(*repaired, 0u);
}

}  // namespace
