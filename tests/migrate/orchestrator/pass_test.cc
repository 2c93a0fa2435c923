#include "migrate/orchestrator/pass.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "migrate/orchestrator/finalize.h"

namespace {

using namespace tw::testing;
using migrate::orchestrator::run_pass;

// Steps that record which global data copies ran and may record report
// items while the settings are copied.
class RecordingSteps : public tw::testing::TestSteps {
 public:
  std::vector<model::ReportItem> settings_items;
  std::vector<bool> global_copies;

  std::expected<migrate::orchestrator::SettingsOutcome, migrate::orchestrator::RunError> copy_settings(
      migrate::orchestrator::Context& ctx, bool, std::stop_token st) override {
    if (auto r = ctx.record_reports(settings_items, std::nullopt, st); !r) return std::unexpected(r.error());
    return migrate::orchestrator::SettingsOutcome{};
  }
  std::expected<void, migrate::orchestrator::RunError> copy_global_data(migrate::orchestrator::Context&, bool final,
                                                          std::stop_token) override {
    global_copies.push_back(final);
    return {};
  }
};

model::ReportItem error_item(std::string kind, uint64_t id) {
  model::ReportItem item;
  item.message = "cannot convert";
  item.severity = model::Severity::Error;
  item.category = model::ReportCategory::Failed;
  item.object = model::ReportObject::named(std::move(kind), id);
  return item;
}

migrate::orchestrator::RunSettings final_settings() {
  auto s = test_settings();
  s.mode = state::RunMode::Final;
  return s;
}

void fail_account(Harness& h, uint32_t account) {
  ASSERT_TRUE(h.state->set_account_phase(state::AccountChange{account, state::AccountChange::Failed{"bad"}}).await_reply());
  h.source->fail = [](std::string_view op) -> std::optional<model::Error> {
    if (op == "account_counters") return model::Error(model::ErrorClass::Account, "unreadable account");
    return std::nullopt;
  };
}

TEST(Pass, NotesBecomeWarningRowsOnce) {
  Harness h;
  auto settings = test_settings();
  settings.notes = {"spam model not migrated", "search index rebuilt by the server"};
  auto ctx = h.context(settings);
  auto pass = run_pass(*ctx, {});
  ASSERT_TRUE(pass.has_value()) << pass.error().to_string();
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::Issues), 2u);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::Errors), 0u);

  Harness quiet;
  auto none = quiet.context();
  ASSERT_TRUE(run_pass(*none, {}).has_value());
  EXPECT_EQ(none->stats.get(migrate::orchestrator::stats::Counter::Issues), 0u);
}

TEST(Pass, IncrementalRunNeverFinalizes) {
  Harness h;
  h.source->account_list = {{3, 1}};
  fail_account(h, 1);
  auto steps = std::make_shared<RecordingSteps>();
  auto ctx = h.context(test_settings(), steps);
  auto pass = run_pass(*ctx, {});
  ASSERT_TRUE(pass.has_value()) << pass.error().to_string();
  EXPECT_EQ(pass->failed_accounts, 1u);
  EXPECT_FALSE(pass->finalized);
  EXPECT_EQ(steps->global_copies, std::vector<bool>{false});
  EXPECT_EQ(h.target->finalize_calls, 0);
}

TEST(Pass, ErrorsOfThisRunHoldTheFinalRunAtTheSecondGate) {
  Harness h;
  auto steps = std::make_shared<RecordingSteps>();
  steps->settings_items = {error_item("x:SpamTag", 4)};
  auto ctx = h.context(final_settings(), steps);
  LogCapture logs;
  auto pass = run_pass(*ctx, {});
  ASSERT_TRUE(pass.has_value()) << pass.error().to_string();
  EXPECT_FALSE(pass->finalized);
  EXPECT_EQ(pass->failed_accounts, 0u);
  auto gate = logs.with_message(
      "not finalizing: this run reported errors; fix them and run again, or accept the losses with --allow-errors");
  ASSERT_EQ(gate.size(), 1u);
  EXPECT_EQ(gate[0].level, platform::log::Level::Error);
  EXPECT_EQ(gate[0].target, "migrate::orchestrator");
  EXPECT_EQ(std::get<uint64_t>(*gate[0].field("errors")), 1u);
  EXPECT_EQ(steps->global_copies, std::vector<bool>{false});
  EXPECT_EQ(h.target->finalize_calls, 0);
}

TEST(Pass, AllowErrorsFinalizesCopiesGlobalDataTwiceAndMarksTheRun) {
  Harness h;
  h.source->account_list = {{3, 1}};
  fail_account(h, 1);
  auto steps = std::make_shared<RecordingSteps>();
  steps->settings_items = {error_item("x:SpamTag", 4)};
  auto settings = final_settings();
  settings.allow_errors = true;
  auto ctx = h.context(settings, steps);
  LogCapture logs;
  auto pass = run_pass(*ctx, {});
  ASSERT_TRUE(pass.has_value()) << pass.error().to_string();
  EXPECT_TRUE(pass->finalized);
  EXPECT_EQ(pass->failed_accounts, 1u);
  EXPECT_EQ(steps->global_copies, (std::vector<bool>{false, true}));
  EXPECT_EQ(h.target->finalize_calls, 1);
  EXPECT_TRUE(logs.with_message("not finalizing: accounts are in error (use --allow-errors to finalize anyway)").empty());
  auto mark = h.state->meta(state::MetaKey::AcceptedErrors).await_reply();
  ASSERT_TRUE(mark.has_value());
  EXPECT_EQ(**mark, std::to_string(ctx->run_id));
}

TEST(Pass, OutstandingSettingsFollowTheCategoriesWithoutQueueAndTasks) {
  Harness h;
  ASSERT_TRUE(h.state->start_run(state::RunMode::Incremental).await_reply());
  std::vector<state::RegistryUpsert> rows;
  for (const char* kind : {"x:SpamTag", "x:Account", "Task", "QueuedMessage", "x:DmarcInternalReport"}) {
    state::RegistryUpsert row;
    row.key = state::RegistryKey{kind, 1};
    row.status = state::RegistryStatus::Error;
    rows.push_back(row);
  }
  state::RegistryUpsert ok;
  ok.key = state::RegistryKey{"x:SpamTag", 2};
  rows.push_back(ok);
  ASSERT_TRUE(h.state->upsert_registry_object(1, rows).await_reply());

  struct Case {
    model::CategorySet categories;
    uint64_t outstanding;
  };
  using model::Category;
  const Case cases[] = {
      {model::Category::ALL, 2},  // the settings and the principal object; queue and tasks never count
      {model::Category(model::Category::Settings).bit(), 1},
      {model::Category(model::Category::Principals).bit(), 1},
      {static_cast<model::CategorySet>(model::Category(model::Category::Queue).bit() | model::Category(model::Category::Tasks).bit()), 0},
      {model::Category(model::Category::Mail).bit(), 0},
  };
  for (const auto& c : cases) {
    auto settings = final_settings();
    settings.categories = c.categories;
    auto ctx = h.context(settings);
    auto n = migrate::orchestrator::finalize::count_outstanding(*ctx, {});
    ASSERT_TRUE(n.has_value()) << n.error().to_string();
    EXPECT_EQ(*n, c.outstanding) << c.categories;
  }
}

}  // namespace

namespace stand_ins {

// The real steps with the settings copy done (and optionally its check).
class SettingsCopied : public migrate::orchestrator::PassSteps {
 public:
  explicit SettingsCopied(bool checked) : checked_(checked) {}
  std::expected<migrate::orchestrator::SettingsOutcome, migrate::orchestrator::RunError> copy_settings(
      migrate::orchestrator::Context&, bool, std::stop_token) override {
    return migrate::orchestrator::SettingsOutcome{};
  }
  std::expected<void, migrate::orchestrator::RunError> check_blob_references(migrate::orchestrator::Context& ctx,
                                                               const migrate::orchestrator::SettingsOutcome& o,
                                                               std::stop_token st) override {
    if (checked_) return {};
    return PassSteps::check_blob_references(ctx, o, st);
  }

 private:
  bool checked_;
};

// A pass over the stand-ins of steps still to come fails at the first of
// them, so no run can be recorded as done with a step missing. The settings
// copy needs the run's mapping engine; with nothing handed over, the blob
// reference check has nothing to do.
TEST(Pass, StandInsOfMissingStepsFailThePass) {
  struct Case {
    std::shared_ptr<migrate::orchestrator::PassSteps> steps;
    std::string error;
  };
  const Case cases[] = {
      {std::make_shared<migrate::orchestrator::PassSteps>(),
       "fatal error: the settings copy needs the run's mapping engine"},
      {std::make_shared<SettingsCopied>(false), "fatal error: the global data copy is not yet available"},
      {std::make_shared<SettingsCopied>(true), "fatal error: the global data copy is not yet available"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.source->account_list = {{3, 1}};
    auto ctx = h.context(final_settings(), c.steps);
    auto pass = run_pass(*ctx, {});
    ASSERT_FALSE(pass.has_value()) << c.error;
    EXPECT_EQ(pass.error().to_string(), c.error);
    EXPECT_EQ(h.target->finalize_calls, 0);
  }
}

// The spam model check of a final run fails when the source cannot read the
// spam model, and the stock spam tag search fails without the run's mapping
// engine, rather than finding no difference and no missing tag.
TEST(Pass, TheSpamModelCheckAndStockTagStandInsFail) {
  Harness h;
  auto steps = std::make_shared<migrate::orchestrator::PassSteps>();
  auto ctx = h.context(final_settings(), steps);
  auto checked = steps->verify_spam_model(*ctx, *h.source, {});
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error().to_string(), "fatal error: reading the global data is not yet available for this source");
  // Nor does the final run find no stock spam tags missing.
  auto tags = steps->missing_stock_spam_tags(*ctx, {});
  ASSERT_FALSE(tags.has_value());
  EXPECT_EQ(tags.error().to_string(), "fatal error: the stock spam tag search needs the run's mapping engine");
}

// A global-data stand-in with none of its categories selected has no work
// and succeeds without a report row; one of its categories selected, it
// still fails.
TEST(Pass, GlobalStandInsRunOnlyForTheirCategories) {
  using Cat = model::Category;
  constexpr model::CategorySet kWithoutGlobal = static_cast<model::CategorySet>(
      Cat::ALL & ~(Cat(Cat::Queue).bit() | Cat(Cat::Tasks).bit() | Cat(Cat::Telemetry).bit() |
                   Cat(Cat::SpamModel).bit()));
  struct Case {
    model::CategorySet categories;
    std::optional<std::string> copy_error;
    std::optional<std::string> spam_error;
  };
  const std::string copy_missing = "fatal error: the global data copy is not yet available";
  // The spam model check itself exists; the fake source cannot read global data.
  const std::string spam_missing = "fatal error: reading the global data is not yet available for this source";
  const Case cases[] = {
      {kWithoutGlobal, std::nullopt, std::nullopt},
      {Cat(Cat::Mail).bit(), std::nullopt, std::nullopt},
      {static_cast<model::CategorySet>(kWithoutGlobal | Cat(Cat::Queue).bit()), copy_missing, std::nullopt},
      {Cat(Cat::Tasks).bit(), copy_missing, std::nullopt},
      {Cat(Cat::Telemetry).bit(), copy_missing, std::nullopt},
      {Cat(Cat::SpamModel).bit(), std::nullopt, spam_missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Cat::join_names(c.categories));
    Harness h;
    auto steps = std::make_shared<migrate::orchestrator::PassSteps>();
    auto settings = final_settings();
    settings.categories = c.categories;
    auto ctx = h.context(settings, steps);
    for (bool final_part : {false, true}) {
      auto copied = steps->copy_global_data(*ctx, final_part, {});
      if (c.copy_error) {
        ASSERT_FALSE(copied.has_value());
        EXPECT_EQ(copied.error().to_string(), *c.copy_error);
      } else {
        EXPECT_TRUE(copied.has_value()) << copied.error().to_string();
      }
    }
    auto checked = steps->verify_spam_model(*ctx, *h.source, {});
    if (c.spam_error) {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().to_string(), *c.spam_error);
    } else {
      ASSERT_TRUE(checked.has_value()) << checked.error().to_string();
      EXPECT_EQ(*checked, 0u);
    }
    auto rows = h.state->report_rows({}).await_reply();
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->empty());
  }
}

}  // namespace stand_ins

namespace generation_marker {

// Steps that note the final-generation marker while the final global data
// copy runs, and can fail that copy.
class MarkerSteps : public tw::testing::TestSteps {
 public:
  std::shared_ptr<state::sqlite::StateDb> state;
  std::optional<std::string> seen_during_copy;
  bool fail_final_copy = false;

  std::expected<void, migrate::orchestrator::RunError> copy_global_data(migrate::orchestrator::Context&, bool final,
                                                          std::stop_token) override {
    if (!final) return {};
    seen_during_copy = *state->meta(state::MetaKey::FinalGeneration).await_reply();
    if (fail_final_copy) return std::unexpected(migrate::orchestrator::RunError::store(model::Error::fatal("queue unreadable")));
    return {};
  }
};

std::optional<std::string> marker(tw::testing::Harness& h) {
  return *h.state->meta(state::MetaKey::FinalGeneration).await_reply();
}

// The final copy runs under "open {G} {run}" and ends with "done {G}"; G is
// kept when the run resumes the run that opened it.
TEST(Pass, FinalRunWritesItsGenerationMarkerAroundTheGlobalCopy) {
  struct Case {
    const char* name;
    bool interrupted_run_first;  // run 1 starts and is resumed by the tested run
    std::optional<std::string> stored;
    bool fail;
    std::string during;  // "{run}" stands for the tested run's id
    std::string after;
  };
  const Case cases[] = {
      {"first final run", false, std::nullopt, false, "open {run} {run}", "done {run}"},
      {"after a finished generation", false, "done 40", false, "open {run} {run}", "done {run}"},
      {"resuming the run that opened it", true, "open 40 1", false, "open 40 {run}", "done 40"},
      {"open by a run not resumed", false, "open 40 99", false, "open {run} {run}", "done {run}"},
      {"failed copy stays open", true, "open 40 1", true, "open 40 {run}", "open 40 {run}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tw::testing::Harness h;
    if (c.interrupted_run_first) {
      ASSERT_TRUE(h.state->start_run(state::RunMode::Final).await_reply());
    }
    if (c.stored) {
      ASSERT_TRUE(h.state->set_meta(state::MetaKey::FinalGeneration, *c.stored).await_reply());
    }
    auto steps = std::make_shared<MarkerSteps>();
    steps->state = h.state;
    steps->fail_final_copy = c.fail;
    auto ctx = h.context(final_settings(), steps);
    auto expand = [&](std::string text) {
      for (auto at = text.find("{run}"); at != std::string::npos; at = text.find("{run}"))
        text.replace(at, 5, std::to_string(ctx->run_id));
      return text;
    };
    auto pass = run_pass(*ctx, {});
    EXPECT_EQ(pass.has_value(), !c.fail);
    EXPECT_EQ(steps->seen_during_copy, expand(c.during));
    EXPECT_EQ(marker(h), expand(c.after));
  }
}

}  // namespace generation_marker
