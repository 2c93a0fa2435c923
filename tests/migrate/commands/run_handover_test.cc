// The run driver handing its request to the orchestrator's run loop, over a
// real version 0.16 store, a real state directory and a target double: the
// outcome the run loop records is the one the driver prints and judges.
#include "migrate/commands/run_handover.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "migrate/commands/final_report.h"
#include "migrate/orchestrator/fakes.h"
#include "source_v1/source_v1.h"
#include "state/sqlite/state_db.h"
#include "support/temp_dir.h"
#include "target_v1/target_v1.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace migrate::commands {
namespace {
namespace fs = std::filesystem;
using state::RunStatus;

// The closed, empty version 0.16 SQLite store of schema version 6.
void make_handover_source(const fs::path& db) {
  {
    auto writer = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(db);
    ASSERT_TRUE(writer);
    v016::store::WriteBatch batch;
    batch.set(v016::store::ValueClass::Any{'p', {0}}, v016::store::Bytes{0, 0, 0, 6});
    ASSERT_TRUE(v016::store::Store(writer).commit(batch));
  }
  std::error_code ec;
  fs::remove(db.string() + "-wal", ec);
  fs::remove(db.string() + "-shm", ec);
}

// Pass steps that succeed; the settings copy may also record one error row
// or request a shutdown, and verification finds the target as the source.
class HandOverSteps : public tw::testing::TestSteps {
 public:
  enum class During { Nothing, ErrorRow, Shutdown };
  HandOverSteps(During during, orchestrator::ShutdownFlag flag) : during_(during), flag_(std::move(flag)) {}

  std::expected<orchestrator::SettingsOutcome, orchestrator::RunError> copy_settings(orchestrator::Context& ctx, bool,
                                                                                     std::stop_token st) override {
    if (during_ == During::Shutdown) flag_.request();
    if (during_ == During::ErrorRow) {
      model::ReportItem item;
      item.message = "cannot copy";
      item.severity = model::Severity::Error;
      item.category = model::ReportCategory::Dropped;
      item.object = model::ReportObject::document(model::Collection::Email, 7);
      if (auto r = ctx.record_reports({item}, std::nullopt, st); !r) return std::unexpected(r.error());
    }
    return orchestrator::SettingsOutcome{};
  }
  std::expected<orchestrator::verify::VerifySummary, orchestrator::RunError> verify(orchestrator::Context& ctx,
                                                                                    model::Source&,
                                                                                    std::stop_token) override {
    orchestrator::verify::VerifySummary summary;
    summary.run_id = ctx.run_id;
    summary.accounts_checked = 2;
    return summary;
  }

 private:
  During during_;
  orchestrator::ShutdownFlag flag_;
};

// Answers, engine and confirmation succeed; the target is a double; the run
// loop is the real one, with the pass steps the test chose (none: the
// orchestrator's own).
class HandOverParts : public DriverComponents {
 public:
  std::expected<prepare::Answers, CommandError> require_answers(const fs::path&) const override {
    return prepare::Answers{};
  }
  std::expected<void, CommandError> check_answers_edition(const prepare::Answers&) const override { return {}; }
  std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(
      const prepare::Answers&) const override {
    return nullptr;
  }
  std::expected<bool, std::string> holds_v1_store(const fs::path&, const stores::PathMap&) const override {
    return false;
  }
  std::expected<std::shared_ptr<model::Target>, std::string> open(const fs::path&, const stores::PathMap&,
                                                                  const std::optional<adapters::TargetClaim>&) const override {
    return target;
  }
  std::expected<RunOutcome, CommandError> run_loop(RunRequest request) const override {
    if (!steps) return DriverComponents::run_loop(std::move(request));
    ++hand_overs;
    return hand_over_run(std::move(request), RunLoopParts{steps, reader});
  }
  void print(const std::string& text) const override { printed += text; }

  std::shared_ptr<tw::testing::FakeTarget> target = std::make_shared<tw::testing::FakeTarget>();
  std::shared_ptr<orchestrator::PassSteps> steps;
  std::shared_ptr<model::Source> reader = std::make_shared<tw::testing::FakeSource>();
  mutable int hand_overs = 0;
  mutable std::string printed;
};

class RunHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    make_handover_source(dir / "v016.db");
    std::ofstream(dir / "source.json") << R"({"@type":"Sqlite","path":")" + (dir / "v016.db").string() + R"("})";
    std::ofstream(dir / "target.json") << R"({"@type":"Sqlite","path":")" + (dir / "v1.db").string() + R"("})";
    args.source_args.source = dir / "source.json";
    args.target = dir / "target.json";
    args.state_args.state = dir / "state";
    args.progress_interval = 0;
  }

  CommandResult run() { return run_command(args, shutdown, parts); }

  std::vector<state::RunRow> runs() {
    auto db = state::sqlite::StateDb::open(dir / "state", state::sqlite::OpenMode::ReadOnly);
    EXPECT_TRUE(db);
    auto rows = db->recent_runs(10).await_reply();
    EXPECT_TRUE(rows);
    return *rows;
  }

  tw::testing::TempDir dir;
  cli::RunArgs args;
  orchestrator::ShutdownFlag shutdown;
  HandOverParts parts;
};

// The orchestrator's own steps, with the settings copy (which needs a real
// mapping engine) done.
class SettingsCopiedSteps : public orchestrator::PassSteps {
 public:
  std::expected<orchestrator::SettingsOutcome, orchestrator::RunError> copy_settings(orchestrator::Context&, bool,
                                                                                     std::stop_token) override {
    return orchestrator::SettingsOutcome{};
  }
};

TEST_F(RunHandOver, OrchestratorStepsStillToComeFailTheRunWithTheirText) {
  parts.steps = std::make_shared<SettingsCopiedSteps>();
  auto result = run();
  ASSERT_TRUE(result) << result.error().to_string();
  EXPECT_EQ(*result, 1);
  const auto rows = runs();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, RunStatus::Failed);
  ASSERT_TRUE(rows[0].stats);
  // The summary repeats the stored statistics and names the missing step.
  EXPECT_TRUE(parts.printed.starts_with("run " + std::to_string(rows[0].id) + ": failed (" + *rows[0].stats + ")\n"))
      << parts.printed;
  EXPECT_NE(rows[0].stats->find("not yet available"), std::string::npos) << *rows[0].stats;
  EXPECT_NE(parts.printed.find("\nerror: "), std::string::npos);
  EXPECT_NE(parts.printed.find("not yet available\n"), std::string::npos) << parts.printed;
}

TEST_F(RunHandOver, RunLoopOutcomeDecidesStatusAndSummary) {
  using During = HandOverSteps::During;
  struct Case {
    During during;
    std::uint8_t status;
    RunStatus recorded;
    bool uncopied_line;
  };
  const Case cases[] = {
      {During::Nothing, 0, RunStatus::Ok, false},
      {During::ErrorRow, 1, RunStatus::Failed, true},
      {During::Shutdown, 130, RunStatus::Interrupted, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.during));
    orchestrator::ShutdownFlag flag;
    shutdown = flag;
    parts.steps = std::make_shared<HandOverSteps>(c.during, flag);
    parts.printed.clear();
    auto result = run();
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(*result, c.status);
    const state::RunRow row = runs().front();
    EXPECT_EQ(row.status, c.recorded);
    std::string expected = "run " + std::to_string(row.id) + ": " + std::string(state::stored_name(c.recorded)) +
                           " (" + *row.stats + ")\n";
    if (c.uncopied_line) {
      expected += "1 objects could not be copied; list them with: tarnwick-migrate report --state " +
                  (dir / "state").string() + " --run " + std::to_string(row.id) + " --severity error\n";
    }
    EXPECT_EQ(parts.printed, expected);
  }
}

TEST_F(RunHandOver, FinalRunVerifiedThroughTheRunLoopIsMarkedDoneAndReported) {
  args.final_run = true;
  args.yes = true;
  args.final_observation = 0;
  parts.steps = std::make_shared<HandOverSteps>(HandOverSteps::During::Nothing, shutdown);
  auto result = run();
  ASSERT_TRUE(result) << result.error().to_string();
  EXPECT_EQ(*result, 0);
  EXPECT_EQ(parts.target->finalize_calls, 1);
  const state::RunRow row = runs().front();
  EXPECT_EQ(row.status, RunStatus::Ok);
  const fs::path report = dir / "state" / "final-report.txt";
  EXPECT_EQ(parts.printed, "run " + std::to_string(row.id) + ": ok (" + *row.stats +
                               ")\nverify: 2 accounts checked, 0 mismatches, 0 not explained by earlier reports (ok)\n\n" +
                               std::string(final_report::cutover_checklist()) + "\nThe final report is in " +
                               report.string() + ".\n");
  struct stat st {};
  ASSERT_EQ(::stat(report.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RunHandOverReader, OnlyAVersion1TargetGivesAVerificationReader) {
  EXPECT_EQ(verification_reader(std::make_shared<tw::testing::FakeTarget>()), nullptr);
  EXPECT_EQ(verification_reader(nullptr), nullptr);

  // The version 1 target is read back through its own store.
  tw::testing::TempDir dir;
  v1::registry::schema::DataStore definition;
  definition.variant = v1::registry::schema::DataStore::kSqlite;
  definition.sqlite.path = (dir / "v1.db").string();
  auto target = target_v1::TargetV1::open(definition, std::nullopt);
  ASSERT_TRUE(target) << target.error().message();
  const auto reader = verification_reader(*target);
  const auto* source = dynamic_cast<const source_v1::SourceV1*>(reader.get());
  ASSERT_NE(source, nullptr);
  auto accounts = reader->accounts();
  ASSERT_TRUE(accounts) << accounts.error().message();
  EXPECT_TRUE(accounts->empty());
}

}  // namespace
}  // namespace migrate::commands
