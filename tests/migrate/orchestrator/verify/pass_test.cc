#include <gtest/gtest.h>

#include <thread>

#include "migrate/orchestrator/fakes.h"
#include "migrate/orchestrator/verify/change_log_reader.h"
#include "migrate/orchestrator/verify/driver.h"
#include "migrate/orchestrator/verify/field_diff.h"
#include "migrate/orchestrator/verify/settings.h"
#include "migrate/orchestrator/verify/verify_fakes.h"
#include "source_v016/push_subscription.h"
#include "source_v1/comparison_rules.h"
#include "source_v1/pointers.h"

namespace {

using namespace migrate::orchestrator;
using namespace migrate::orchestrator::verify;
using test_support::VerifyFakeSource;
using C = model::Collection;

model::BlobHash blob_hash_byte(uint8_t b) {
  model::BlobHash h{};
  h.fill(b);
  return h;
}

rec::Mailbox pass_mailbox(uint32_t id, std::string name) {
  rec::Mailbox m;
  m.document_id = id;
  m.name = std::move(name);
  return m;
}

rec::Email pass_email(uint32_t id, uint8_t blob) {
  rec::Email e;
  e.document_id = id;
  e.keywords = {"$seen"};
  e.mailboxes = {{1, id}};
  e.blob_hash = blob_hash_byte(blob);
  e.size = 10;
  return e;
}

// Two stores, a state database and the settings of a pass over mail.
struct VerifyRig {
  tw::testing::TempDir dir;
  std::shared_ptr<state::sqlite::StateDb> state = tw::testing::open_state(dir);
  VerifyFakeSource source;
  VerifyFakeSource target;
  ShutdownFlag shutdown;
  VerifySettings settings;

  VerifyRig() {
    settings.retry = tw::testing::test_settings().retry;
    settings.run = tw::testing::test_settings();
    settings.categories = model::Category(model::Category::Mail).bit();
    settings.sample_percent = 100;
  }

  // An account with two mailboxes and three messages, caught up at its
  // change position in the state database.
  void add_account(uint32_t id) {
    source.account_list.push_back({7, id});
    source.put(id, C::Mailbox, 1, pass_mailbox(1, "Inbox"));
    source.put(id, C::Mailbox, 2, pass_mailbox(2, "Sent"));
    for (uint32_t m = 1; m <= 3; ++m) {
      source.put(id, C::Email, m, pass_email(m, static_cast<uint8_t>(m)));
      source.blobs[blob_hash_byte(static_cast<uint8_t>(m))] = {1, 2, 3};
    }
    source.logs[{id, model::LogKind::Email}] = {model::LogRow{5, model::LogKind::Email, {}},
                                                model::LogRow{7, model::LogKind::Email, {}}};
    state::AccountChange change{id, state::AccountChange::Synced{0, 7}};
    if (auto done = state->set_account_phase(change).await_reply(); !done) throw std::runtime_error("state");
  }

  // The target becomes an exact copy of the source.
  void mirror() {
    target.account_list = source.account_list;
    target.objects = source.objects;
    target.blobs = source.blobs;
    target.logs = source.logs;
    target.counters = source.counters;
    target.notifications = source.notifications;
  }

  std::shared_ptr<const verify::SettingsRules> rules;
  std::shared_ptr<const model::ComparisonRules> comparison = source_v1::comparison_rules();

  std::expected<VerifySummary, RunError> run() {
    return run_verification(settings,
                            VerifyHandles{&source, &target, state.get(), nullptr, shutdown, rules, comparison});
  }

  std::vector<state::ReportRow> rows(int64_t run_id) {
    state::ReportFilter filter;
    filter.run = run_id;
    auto rows = state->report_rows(filter).await_reply();
    if (!rows) throw std::runtime_error("report rows");
    return *rows;
  }

  state::RunRow last_run() {
    auto runs = state->recent_runs(1).await_reply();
    if (!runs || runs->empty()) throw std::runtime_error("runs");
    return runs->front();
  }
};

std::vector<std::string> row_messages(const std::vector<state::ReportRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.message);
  return out;
}

// Objects are compared through the comparison rules the commands hand
// over; without them the comparison fails rather than report unchecked
// objects as verified.
TEST(VerifyPass, ObjectComparisonNeedsTheComparisonRules) {
  VerifyRig rig;
  rig.add_account(1);
  rig.mirror();
  rig.comparison = nullptr;
  auto summary = rig.run();
  ASSERT_FALSE(summary.has_value());
  EXPECT_NE(summary.error().to_string().find("the object comparison needs the comparison rules of the stores"),
            std::string::npos)
      << summary.error().to_string();
}

TEST(VerifyPass, UnchangedCopyIsOk) {
  VerifyRig rig;
  tw::testing::LogCapture log;
  for (uint32_t id : {1u, 2u, 3u}) rig.add_account(id);
  rig.mirror();
  auto summary = rig.run();
  ASSERT_TRUE(summary.has_value()) << summary.error().to_string();
  EXPECT_EQ(summary->status, state::RunStatus::Ok);
  EXPECT_EQ(summary->accounts_checked, 3u);
  EXPECT_EQ(summary->mismatches, 0u);
  EXPECT_TRUE(rig.rows(summary->run_id).empty());
  const auto run = rig.last_run();
  EXPECT_EQ(run.mode, state::RunMode::Verify);
  EXPECT_EQ(run.status, state::RunStatus::Ok);
  EXPECT_EQ(run.stats, R"({"accounts_checked":3,"mismatches":0,"unexplained":0})");
  const auto finished = log.with_message("verify finished");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].target, "migrate::orchestrator::verify");
}

TEST(VerifyPass, DifferencesBecomeRowsOfTheAccount) {
  VerifyRig rig;
  rig.add_account(1);
  rig.mirror();
  auto changed = pass_email(2, 2);
  changed.thread_id = 9;
  rig.target.put(1, C::Email, 2, changed);
  rig.target.objects[{1, C::Mailbox}].erase(2);
  rig.target.blobs.erase(blob_hash_byte(3));
  rig.target.put(1, C::Email, 9, pass_email(9, 1));
  auto summary = rig.run();
  ASSERT_TRUE(summary.has_value()) << summary.error().to_string();
  EXPECT_EQ(summary->status, state::RunStatus::Failed);
  EXPECT_EQ(summary->mismatches, 4u);
  EXPECT_EQ(summary->unexplained, 4u);
  const auto rows = rig.rows(summary->run_id);
  const std::vector<std::string> expected{
      "present in the source but missing in the target",
      "differs in the target: threadId",
      "differs in the target: blob",
      "present in the target but not in the source",
  };
  EXPECT_EQ(row_messages(rows), expected);
  EXPECT_EQ(rows[0].object, "mailbox");
  EXPECT_EQ(rows[0].object_id, 2);
  EXPECT_EQ(rows[2].object_id, 3);
  EXPECT_EQ(rows[3].object_id, 9);
  for (const auto& row : rows) {
    EXPECT_EQ(row.account_id, 1u);
    EXPECT_EQ(row.severity, model::Severity::Verify);
    EXPECT_EQ(row.category, "mismatch");
  }
}

// Push subscriptions: the version 0.16 adapter gives an empty list for an
// account without any, the version 1 adapter none; both mean none. Lists of
// different lengths differ.
TEST(VerifyPass, PushSubscriptionListsAbsentEqualsEmpty) {
  using OldList = std::vector<source_v016::PushSubscription>;
  using NewList = std::vector<source_v1::pointers::PushSubscription>;
  auto carried = [](std::optional<model::PushSubscriptionList> list) {
    return model::Carried<model::PushSubscriptionList>(std::move(list));
  };
  struct Case {
    model::Carried<model::PushSubscriptionList> source;
    model::Carried<model::PushSubscriptionList> target;
    bool differs;
  };
  const Case cases[] = {
      {carried(model::PushSubscriptionList(OldList{})), carried(std::nullopt), false},
      {carried(model::PushSubscriptionList(OldList{})), carried(model::PushSubscriptionList(NewList{})), false},
      {carried(model::PushSubscriptionList(OldList(1))), carried(model::PushSubscriptionList(NewList(1))), false},
      {carried(model::PushSubscriptionList(OldList(1))), carried(std::nullopt), true},
      {carried(model::PushSubscriptionList(OldList(2))), carried(model::PushSubscriptionList(NewList(1))), true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    VerifyRig rig;
    rig.add_account(1);
    rig.mirror();
    rig.settings.categories |= model::Category(model::Category::PushSubscriptions).bit();
    rig.source.pointers[1].push_subscriptions = cases[i].source;
    rig.target.pointers[1].push_subscriptions = cases[i].target;
    auto summary = rig.run();
    ASSERT_TRUE(summary.has_value()) << summary.error().to_string();
    const auto messages = row_messages(rig.rows(summary->run_id));
    if (cases[i].differs) {
      EXPECT_EQ(messages, (std::vector<std::string>{"account pointers differ in the target: pushSubscriptions"}));
    } else {
      EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    }
  }
}

TEST(VerifyPass, AccountOnlyInTheTarget) {
  VerifyRig rig;
  rig.add_account(1);
  rig.mirror();
  rig.target.account_list.push_back({0, 42});
  auto summary = rig.run();
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->status, state::RunStatus::Failed);
  EXPECT_EQ(summary->unexplained, 1u);
  const auto rows = rig.rows(summary->run_id);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "account 42 exists in the target but not in the source");
  EXPECT_FALSE(rows[0].account_id.has_value());
  EXPECT_FALSE(rows[0].object.has_value());
}

TEST(VerifyPass, AccountErrorsBecomeRowsFatalErrorsEndThePass) {
  VerifyRig rig;
  rig.add_account(1);
  rig.add_account(2);
  rig.mirror();
  rig.target.fail = [](std::string_view op, uint32_t account) -> std::optional<model::Error> {
    if (op == "read_objects" && account == 2) return model::Error::account("mailbox 7 cannot be read");
    return std::nullopt;
  };
  auto summary = rig.run();
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->status, state::RunStatus::Failed);
  EXPECT_EQ(summary->accounts_checked, 2u);
  EXPECT_EQ(summary->mismatches, 1u);
  const auto rows = rig.rows(summary->run_id);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "the account could not be verified: mailbox 7 cannot be read");
  EXPECT_EQ(rows[0].account_id, 2u);

  rig.target.fail = [](std::string_view op, uint32_t) -> std::optional<model::Error> {
    if (op == "read_objects") return model::Error::fatal("the store is gone");
    return std::nullopt;
  };
  auto failed = rig.run();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().to_string(), "fatal error: the store is gone");
  const auto run = rig.last_run();
  EXPECT_EQ(run.status, state::RunStatus::Failed);
  EXPECT_TRUE(rig.rows(run.id).empty());
}

TEST(VerifyPass, ComponentsStillToComeFailThePass) {
  struct Case {
    model::Category category;
    const char* error;
  };
  const Case cases[] = {{model::Category::Queue, "fatal error: global data verification is not yet available"},
                        {model::Category::Tasks, "fatal error: global data verification is not yet available"},
                        {model::Category::Telemetry, "fatal error: the settings verification is not yet available"},
                        {model::Category::Settings, "fatal error: the settings verification is not yet available"}};
  for (const auto& c : cases) {
    VerifyRig rig;
    rig.add_account(1);
    rig.mirror();
    rig.settings.categories |= c.category.bit();
    auto summary = rig.run();
    ASSERT_FALSE(summary.has_value());
    EXPECT_EQ(summary.error().to_string(), c.error);
    EXPECT_EQ(rig.last_run().status, state::RunStatus::Failed);
  }
}

// The received reports are settings objects and the spam model has a check
// of its own: selecting them (or telemetry, with the settings compared)
// asks for the settings comparison only, never for the global data
// comparison still to come.
TEST(VerifyPass, OnlyQueueTasksAndTelemetrySelectGlobalData) {
  using Cat = model::Category;
  struct Case {
    model::CategorySet categories;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {static_cast<model::CategorySet>(Cat(Cat::Reports).bit() | Cat(Cat::SpamModel).bit() | Cat(Cat::Settings).bit()),
       std::nullopt},
      {static_cast<model::CategorySet>(Cat(Cat::Reports).bit() | Cat(Cat::Telemetry).bit()),
       "fatal error: global data verification is not yet available"},
  };
  for (const auto& c : cases) {
    VerifyRig rig;
    rig.add_account(1);
    rig.mirror();
    rig.settings.categories |= c.categories;
    auto rules = std::make_shared<verify::SettingsRules>();
    rules->convert = [](const std::vector<model::RegistryObject>&, model::CategorySet) {
      return std::expected<verify::ConvertedSettings, std::string>();
    };
    rig.rules = rules;
    auto summary = rig.run();
    if (c.error) {
      ASSERT_FALSE(summary.has_value());
      EXPECT_EQ(summary.error().to_string(), *c.error);
    } else {
      ASSERT_TRUE(summary.has_value()) << summary.error().to_string();
      EXPECT_EQ(summary->status, state::RunStatus::Ok);
    }
  }
}

TEST(VerifyPass, SettingsRowsCarryNoAccount) {
  VerifyRig rig;
  rig.add_account(1);
  rig.mirror();
  rig.settings.categories |= model::Category(model::Category::Settings).bit();
  rig.source.registry.push_back({"Domain", 4, platform::json::Json{{"name", "example.org"}}});
  auto rules = std::make_shared<verify::SettingsRules>();
  rules->convert = [](const std::vector<model::RegistryObject>& objects, model::CategorySet) {
    verify::ConvertedSettings out;
    for (const auto& o : objects) out.converted.push_back({{o.kind, o.id}, o.body});
    return std::expected<verify::ConvertedSettings, std::string>(std::move(out));
  };
  rules->canonicalize = [](const verify::ObjectKey&, const platform::json::Json& v) {
    return std::expected<platform::json::Json, std::string>(v);
  };
  rig.rules = rules;
  auto summary = rig.run();
  ASSERT_TRUE(summary.has_value()) << summary.error().to_string();
  EXPECT_EQ(summary->status, state::RunStatus::Failed);
  const auto rows = rig.rows(summary->run_id);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "the converted source object is missing in the target");
  EXPECT_EQ(rows[0].object, "Domain");
  EXPECT_EQ(rows[0].object_id, 4);
  EXPECT_FALSE(rows[0].account_id.has_value());
}

TEST(VerifyPass, ShutdownAndBlobStoreFailures) {
  VerifyRig rig;
  rig.add_account(1);
  rig.mirror();
  rig.shutdown.request();
  auto interrupted = rig.run();
  ASSERT_TRUE(interrupted.has_value());
  EXPECT_EQ(interrupted->status, state::RunStatus::Interrupted);
  EXPECT_EQ(rig.last_run().status, state::RunStatus::Interrupted);

  VerifyRig other;
  other.target.fail = [](std::string_view op, uint32_t) -> std::optional<model::Error> {
    if (op == "blob_store") return model::Error::fatal("no blob store");
    return std::nullopt;
  };
  auto failed = other.run();
  ASSERT_FALSE(failed.has_value());
  auto runs = other.state->recent_runs(1).await_reply();
  ASSERT_TRUE(runs.has_value());
  EXPECT_TRUE(runs->empty());
}

TEST(VerifyPass, ChangeLogLastIdsAndExplainedRows) {
  VerifyRig rig;
  rig.add_account(1);
  rig.mirror();
  rig.target.logs[{1, model::LogKind::Email}] = {model::LogRow{5, model::LogKind::Email, {}}};
  auto summary = rig.run();
  ASSERT_TRUE(summary.has_value());
  auto rows = rig.rows(summary->run_id);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "changelog Email: last change id Some(5) in the target, Some(7) in the source");
  EXPECT_EQ(summary->unexplained, 1u);

  // An earlier run failed on change 7 and its errors were accepted: the
  // difference is explained.
  state::ReportRow earlier;
  earlier.run_id = summary->run_id;
  earlier.severity = model::Severity::Error;
  earlier.category = "failed";
  earlier.account_id = 1;
  earlier.message = "change 7 was not copied";
  earlier.explains = model::Explanation::log_row(0, 7);
  ASSERT_TRUE(rig.state->insert_reports({earlier}).await_reply().has_value());
  ASSERT_TRUE(
      rig.state->set_meta(state::MetaKey::AcceptedErrors, std::to_string(summary->run_id)).await_reply().has_value());
  auto again = rig.run();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->mismatches, 1u);
  EXPECT_EQ(again->unexplained, 0u);
  EXPECT_EQ(again->status, state::RunStatus::Ok);

  // With every row compared, the rows differ in content and number.
  rig.settings.full = true;
  rig.target.logs[{1, model::LogKind::Email}] = {model::LogRow{5, model::LogKind::Email, {{1}, {}, {}, {}, {}, {}}}};
  auto full = rig.run();
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(row_messages(rig.rows(full->run_id)),
            (std::vector<std::string>{"changelog Email: row 5 differs in the target",
                                      "changelog Email: row 7 is missing in the target",
                                      "changelog Email: last change id Some(5) in the target, Some(7) in the source"}));
}

TEST(VerifyPass, CountersAndShareNotifications) {
  VerifyRig rig;
  rig.add_account(1);
  model::AccountCounters counters;
  counters.change_counter = 7;
  counters.collection_counters[0] = 4;
  counters.id_counters = {{1, 10}, {2, 0}};
  rig.source.counters[1] = counters;
  for (uint64_t id = 1; id <= 150; ++id) rig.source.notifications[1].push_back({id, {1}});
  rig.mirror();
  rig.target.counters[1].collection_counters[0] = std::nullopt;
  rig.target.counters[1].id_counters = {{1, 9}};
  rig.target.notifications.clear();
  rig.settings.run.batch_ops = 40;
  auto summary = rig.run();
  ASSERT_TRUE(summary.has_value());
  const auto messages = row_messages(rig.rows(summary->run_id));
  ASSERT_EQ(messages.size(), 103u);
  EXPECT_EQ(messages[0], "share notification 1 is missing in the target");
  EXPECT_EQ(messages[100], "50 more share notifications differ in the target");
  EXPECT_EQ(messages[101], "email document id counter 0 in the target is below 4");
  EXPECT_EQ(messages[102], "mailbox 1 UID counter 9 in the target is below 10");
  EXPECT_EQ(summary->mismatches, 152u);
}

// A final run checks the target's quota counters of every account whose copy
// is done; an account still being copied and a verification outside a final
// run check none.
TEST(VerifyPass, FinalRunsCheckTheQuotaOfAccountsThatAreDone) {
  const std::string why = ": the finalize quota recalculation did not run or the target changed afterwards";
  const model::QuotaUsage off{500, 320,
                              {{{"emails", 3, 3},
                                {"email submissions", 1, 2},
                                {"calendar events", 0, 0},
                                {"calendar event notifications", -1, 0}}}};
  const model::QuotaUsage even{320, 320,
                               {{{"emails", 3, 3},
                                 {"email submissions", 2, 2},
                                 {"calendar events", 0, 0},
                                 {"calendar event notifications", 0, 0}}}};
  struct Case {
    const char* name;
    bool final_run;
    std::optional<state::AccountPhase> phase;  // none: the account is caught up ("done")
    std::optional<model::QuotaUsage> usage;    // none: the target keeps no quota counters
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"final run, counters off",
       true,
       std::nullopt,
       off,
       {"quota usage is 500 bytes in the target, but its objects add up to 320 bytes" + why,
        "the target counts 1 email submissions, but holds 2" + why,
        "the target counts -1 calendar event notifications, but holds 0" + why}},
      {"final run, counters agree", true, std::nullopt, even, {}},
      {"final run, target without counters", true, std::nullopt, std::nullopt, {}},
      {"final run, copy not done", true, state::AccountPhase::Delta, off, {}},
      {"not a final run", false, std::nullopt, off, {}},
  };
  for (const auto& c : cases) {
    VerifyRig rig;
    rig.add_account(1);
    if (c.phase) {
      state::AccountChange change{1, state::AccountChange::Phase{*c.phase}};
      ASSERT_TRUE(rig.state->set_account_phase(change).await_reply()) << c.name;
    }
    rig.mirror();
    if (c.usage) rig.target.quota[1] = *c.usage;
    rig.settings.final_run = c.final_run;
    auto summary = rig.run();
    ASSERT_TRUE(summary.has_value()) << c.name << ": " << summary.error().to_string();
    EXPECT_EQ(row_messages(rig.rows(summary->run_id)), c.messages) << c.name;
    EXPECT_EQ(summary->unexplained, c.messages.size()) << c.name;
  }

  // A quota read that fails for the account is that account's row.
  VerifyRig failing;
  failing.add_account(1);
  failing.mirror();
  failing.settings.final_run = true;
  failing.target.fail = [](std::string_view op, uint32_t) -> std::optional<model::Error> {
    if (op != "quota_usage") return std::nullopt;
    return model::Error(model::ErrorClass::Account, "no counters");
  };
  auto summary = failing.run();
  ASSERT_TRUE(summary.has_value()) << summary.error().to_string();
  EXPECT_EQ(row_messages(failing.rows(summary->run_id)),
            (std::vector<std::string>{"the account could not be verified: no counters"}));
}

// A source whose account listing takes a while.
struct SlowListing : VerifyFakeSource {
  model::Result<std::vector<model::AccountEntry>> accounts() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    return VerifyFakeSource::accounts();
  }
};

TEST(VerifyDriver, ProgressTickerLogsWhileThePassRuns) {
  struct Case {
    platform::log::Level level;
    std::optional<std::chrono::milliseconds> interval;
    bool events;
  };
  const Case cases[] = {{platform::log::Level::Info, std::chrono::milliseconds(20), true},
                        {platform::log::Level::Info, std::nullopt, false},
                        {platform::log::Level::Warn, std::chrono::milliseconds(20), false}};
  for (const auto& c : cases) {
    tw::testing::TempDir dir;
    auto state = tw::testing::open_state(dir);
    SlowListing source;
    VerifyFakeSource target;
    VerifySettings settings;
    settings.categories = model::Category(model::Category::Mail).bit();
    settings.progress_interval = c.interval;
    tw::testing::LogCapture log(c.level);
    auto summary = run_verification(settings, VerifyHandles{&source, &target, state.get(), nullptr, ShutdownFlag(), nullptr,
                                                            source_v1::comparison_rules()});
    ASSERT_TRUE(summary.has_value());
    const auto events = log.with_message("verify progress");
    EXPECT_EQ(!events.empty(), c.events);
    if (!events.empty()) {
      std::vector<std::string> names;
      for (const auto& f : events[0].fields) names.push_back(f.name);
      EXPECT_EQ(names, (std::vector<std::string>{"run_id", "registry_blobs_checked", "registry_blobs",
                                                 "accounts_checked", "accounts", "mismatches"}));
    }
  }
}

TEST(VerifyDriver, AcceptedErrorsAndStatistics) {
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"+12", 12}, {"-3", -3}, {"", std::nullopt}, {"12a", std::nullopt}, {"-", std::nullopt},
      {"9223372036854775808", std::nullopt}, {"+-1", std::nullopt}, {"9223372036854775807", INT64_MAX}};
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_accepted_errors(text), value) << text;
  EXPECT_EQ(verify_stats_text(3, 5, 0), R"({"accounts_checked":3,"mismatches":5,"unexplained":0})");
}

// A source whose change-log pages are scripted.
struct PagedLog : test_support::VerifyFakeSource {
  std::vector<model::Result<std::vector<model::LogRow>>> pages;
  std::vector<std::pair<uint64_t, uint64_t>> reads;
  model::Result<std::vector<model::LogRow>> read_log(uint32_t, model::LogKind, uint64_t after, uint64_t bound,
                                                     uint32_t) override {
    reads.emplace_back(after, bound);
    if (pages.empty()) return std::vector<model::LogRow>{};
    auto page = pages.front();
    pages.erase(pages.begin());
    return page;
  }
};

std::vector<model::LogRow> log_page(std::initializer_list<uint64_t> ids) {
  std::vector<model::LogRow> out;
  for (uint64_t id : ids) out.push_back(model::LogRow{id, model::LogKind::Email, {}});
  return out;
}

log::ChangeLogReader reader_over(model::Source& source, uint64_t from) {
  log::ChangeLogReader reader;
  reader.source = &source;
  reader.from = from;
  reader.to = 100;
  reader.page_limit = 2;
  reader.policy = tw::testing::test_settings().retry;
  return reader;
}

TEST(ChangeLogReader, PagesEndAndErrors) {
  PagedLog source;
  source.pages = {log_page({3, 5}), log_page({5})};
  auto reader = reader_over(source, 0);
  auto first = reader.next();
  ASSERT_TRUE(first.has_value());
  ASSERT_NE(*first, nullptr);
  EXPECT_EQ((*first)->change_id, 3u);
  EXPECT_EQ(*reader.next(), *first);  // shown again without a read
  reader.rows.pop_front();
  reader.rows.pop_front();
  // The next page's last id equals `from`: the reader ends.
  EXPECT_EQ(*reader.next(), nullptr);
  EXPECT_TRUE(reader.exhausted);
  EXPECT_EQ(*reader.next(), nullptr);
  EXPECT_EQ(source.reads, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 100}, {5, 100}}));

  // Unsigned comparison, and rows at or below `from` taken with the page.
  PagedLog big;
  big.pages = {log_page({4, uint64_t{1} << 63})};
  auto wide = reader_over(big, 5);
  ASSERT_NE(*wide.next(), nullptr);
  EXPECT_EQ(wide.rows.size(), 2u);
  EXPECT_EQ(wide.from, uint64_t{1} << 63);

  // A transient failure is retried with the same range; a fatal one is
  // returned and leaves the reader as it was.
  PagedLog flaky;
  flaky.pages = {std::unexpected(model::Error(model::ErrorClass::Transient, "busy")), log_page({8}),
                 std::unexpected(model::Error::fatal("gone"))};
  auto retried = reader_over(flaky, 2);
  ASSERT_NE(*retried.next(), nullptr);
  EXPECT_EQ(flaky.reads, (std::vector<std::pair<uint64_t, uint64_t>>{{2, 100}, {2, 100}}));
  retried.rows.pop_front();
  auto failed = retried.next();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().to_string(), "fatal error: gone");
  EXPECT_EQ(retried.from, 8u);
  EXPECT_FALSE(retried.exhausted);
}

}  // namespace
