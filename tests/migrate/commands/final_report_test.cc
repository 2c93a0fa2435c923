// The final report over a real state database: what it lists, what it
// leaves out, and how the file replaces an earlier one.
#include "migrate/commands/final_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "migrate/commands/report.h"
#include "state/sqlite/state_db.h"
#include "support/temp_dir.h"

namespace migrate::commands::final_report {
namespace {
namespace fs = std::filesystem;
using state::ReportRow;
using model::Severity;

ReportRow row(std::int64_t run, Severity severity, std::optional<std::uint32_t> account, std::optional<std::string> object,
              std::optional<std::int64_t> id, std::string message) {
  ReportRow r;
  r.run_id = run;
  r.severity = severity;
  r.category = "failed";
  r.account_id = account;
  r.object = std::move(object);
  r.object_id = id;
  r.message = std::move(message);
  return r;
}

std::string read(const fs::path& p) {
  std::stringstream text;
  text << std::ifstream(p).rdbuf();
  return text.str();
}

class FinalReport : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = state::sqlite::StateDb::open(dir.path(), state::sqlite::OpenMode::Create);
    ASSERT_TRUE(opened);
    db.emplace(std::move(*opened));
    early = db->start_run(state::RunMode::Incremental).await_reply()->run_id;
    final_run = db->start_run(state::RunMode::Final).await_reply()->run_id;
  }
  void add(std::vector<ReportRow> rows) { ASSERT_TRUE(db->insert_reports(std::move(rows)).await_reply()); }
  void mark_done() { ASSERT_TRUE(db->set_meta(state::MetaKey::FinalDone, "1700000000").await_reply()); }

  tw::testing::TempDir dir;
  std::optional<state::sqlite::StateDb> db;
  std::int64_t early = 0, final_run = 0;
  std::vector<std::vector<std::uint32_t>> asked;
  PresentIds present = [this](std::uint32_t, model::Collection, const std::vector<std::uint32_t>& ids)
      -> model::Result<std::vector<std::uint32_t>> {
    asked.push_back(ids);
    std::vector<std::uint32_t> out;
    for (auto id : ids) {
      if (id == 12) out.push_back(id);  // copied by a later run
    }
    return out;
  };
};

TEST_F(FinalReport, ChecklistIsTheFixedText) {
  EXPECT_EQ(cutover_checklist().size(), 502u);
  EXPECT_TRUE(cutover_checklist().starts_with("Cutover checklist:\n  1. Start the v1 server"));
  EXPECT_TRUE(cutover_checklist().ends_with("rollback into a new store.\n"));
}

TEST_F(FinalReport, NotMarkedDoneWritesNothing) {
  std::ofstream(dir / "final-report.txt") << "earlier";
  auto written = write_final_report(dir.path(), "summary\n", {final_run, {}, std::nullopt}, present);
  ASSERT_TRUE(written);
  EXPECT_FALSE(*written);
  EXPECT_EQ(read(dir / "final-report.txt"), "earlier");
}

TEST_F(FinalReport, ListsOutstandingRowsVerificationAndCounts) {
  add({row(early, Severity::Error, 1, "email", 12, "could not copy"),        // now in the target
       row(early, Severity::Error, 1, "email", 13, "could not copy"),        // still missing
       row(early, Severity::Error, 2, "email", 5, "bad"),                    // superseded by the warning below
       row(final_run, Severity::Warning, 2, "email", 5, "truncated"),
       row(early, Severity::Error, std::nullopt, "queuedMessage", 4, "old"),  // global, earlier run
       row(final_run, Severity::Info, 1, "email", 1, "never read"),
       row(final_run, Severity::Verify, 1, "email", 7, "differs"),
       row(early, Severity::Verify, 1, "email", 8, "earlier verification")});
  mark_done();
  std::ofstream(dir / "final-report.txt") << "earlier";
  ::chmod((dir / "final-report.txt").c_str(), 0644);

  auto written = write_final_report(dir.path(), "run 2: ok ({})\n", {final_run, {}, std::nullopt}, present);
  ASSERT_TRUE(written) << written.error().to_string();
  EXPECT_TRUE(*written);
  EXPECT_EQ(asked, (std::vector<std::vector<std::uint32_t>>{{12, 13}, {5}}));

  auto listed = [&](std::vector<ReportRow> rows) { return report::format_rows(rows, cli::ReportFormat::Text); };
  auto all = db->report_rows({}).await_reply();
  ASSERT_TRUE(all);
  auto only = [&](std::string_view message, std::int64_t id) {
    for (const auto& r : *all) {
      if (r.message == message && r.object_id == id) return std::vector<ReportRow>{r};
    }
    return std::vector<ReportRow>{};
  };
  const std::string want =
      "Final report of the v0.16 to v1 migration (run 2)\n\nrun 2: ok ({})\n"
      "\nOutstanding errors: 1\n" + listed(only("could not copy", 13)) +
      "\nVerification mismatches of this run: 1\n" + listed(only("differs", 7)) +
      "\nOutstanding warnings (drops, truncations, clamps, skips and other changes): 1\n" +
      listed(only("truncated", 5)) +
      "\nEarlier rows that were resolved or superseded by a later row: 3 errors, 0 warnings (list them with "
      "tarnwick-migrate report).\n\n" + std::string(cutover_checklist());
  EXPECT_EQ(read(dir / "final-report.txt"), want);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "final-report.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(dir / "final-report.txt.tmp"));
}

TEST_F(FinalReport, EmptyReportAndAFailedWriteKeepsTheEarlierFile) {
  mark_done();
  auto written = write_final_report(dir.path(), "", {final_run, {}, std::nullopt}, present);
  ASSERT_TRUE(written);
  EXPECT_EQ(read(dir / "final-report.txt"),
            "Final report of the v0.16 to v1 migration (run 2)\n\n"
            "\nOutstanding errors: 0\n\nVerification mismatches of this run: 0\n"
            "\nOutstanding warnings (drops, truncations, clamps, skips and other changes): 0\n"
            "\nEarlier rows that were resolved or superseded by a later row: 0 errors, 0 warnings (list them with "
            "tarnwick-migrate report).\n\n" + std::string(cutover_checklist()));
  const std::string earlier = read(dir / "final-report.txt");
  fs::create_directory(dir / "final-report.txt.tmp");  // the temporary file cannot be created
  auto failed = write_final_report(dir.path(), "other", {final_run, {}, std::nullopt}, present);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), CommandError::Kind::Io);
  EXPECT_EQ(read(dir / "final-report.txt"), earlier);
}

// Archived items, training samples and external reports that carry an id
// are refused by the v1 target: the report counts them as not copied, by
// kind, and says why.
TEST_F(FinalReport, CountsTheSettingsObjectsTheTargetDoesNotYetWrite) {
  auto upsert = [&](std::string kind, std::uint64_t id, state::RegistryStatus status) {
    state::RegistryUpsert r;
    r.key = {std::move(kind), id};
    r.status = status;
    ASSERT_TRUE(db->upsert_registry_object(early, {r}).await_reply());
  };
  upsert("x:ArchivedItem", 4, state::RegistryStatus::Error);
  upsert("x:ArchivedItem", 5, state::RegistryStatus::Error);
  upsert("x:TlsExternalReport", 9, state::RegistryStatus::Error);
  upsert("x:SpamTrainingSample", 2, state::RegistryStatus::Ok);
  upsert("x:Account", 3, state::RegistryStatus::Error);
  mark_done();
  auto written = write_final_report(dir.path(), "", {final_run, {}, std::nullopt}, present);
  ASSERT_TRUE(written) << written.error().to_string();
  const std::string text = read(dir / "final-report.txt");
  EXPECT_NE(text.find("\nSettings objects not copied: 3\n  ArchivedItem: 2\n  TlsExternalReport: 1\n  This program does "
                      "not yet write archived items, spam training samples and external reports that carry an id; "
                      "they stay in the v0.16 store only.\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace migrate::commands::final_report
