// A whole migration through the built executables: the sample-store
// generator writes a version 0.16 SQLite store, and tarnwick-migrate moves it
// into a new version 1 SQLite store with prepare, two incremental runs, the
// final run, a full verification, status and report. Every command of the
// migration must leave the source's files byte for byte as they were. The
// global data categories, not yet copied, are left out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/migration_fixture.h"
#include "support/paths.h"

namespace migrate::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKnownCategories =
    "settings,principals,mail,calendars,contacts,files,sieve,identities,push_subscriptions,spam_samples,reports,"
    "archive,spam_model,queue,tasks,telemetry";

TEST_F(Migration, WholeRoadIntoANewStore) {
  auto prepared = prepare();
  ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
  EXPECT_NE(prepared.out.find("Every question has an answer; run can start."), std::string::npos) << prepared.out;
  EXPECT_TRUE(fs::is_regular_file(state_ / "prepare-report.txt"));

  auto first = tool(run_args(state_));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  auto first_summary = run_summary_of(first.out);
  ASSERT_TRUE(first_summary) << first.out;
  EXPECT_EQ(first_summary->status, "ok");
  EXPECT_GT(stat_of(*first_summary, "emails_written"), 0u);
  EXPECT_EQ(stat_of(*first_summary, "errors"), 0u);

  // Nothing changed in the source: the second run copies nothing.
  auto again = tool(run_args(state_));
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  auto again_summary = run_summary_of(again.out);
  ASSERT_TRUE(again_summary) << again.out;
  for (const char* name : {"objects_written", "emails_written", "registry_written", "blobs_copied", "objects_deleted"}) {
    EXPECT_EQ(stat_of(*again_summary, name), 0u) << name << " in " << again.out;
  }

  // Messages added between two runs arrive with the next one.
  auto added = generate({"--out", sample_.string(), "--seed", "64", "--add", "2"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_NE(added.out.find("messages: 4\n"), std::string::npos) << added.out;
  auto third = tool(run_args(state_));
  ASSERT_EQ(third.status, 0) << third.out << third.err;
  auto third_summary = run_summary_of(third.out);
  ASSERT_TRUE(third_summary) << third.out;
  EXPECT_GE(stat_of(*third_summary, "emails_written"), 4u) << third.out;

  auto final_run = tool(run_args(state_, {"--final", "--yes", "--final-observation", "0"}));
  ASSERT_EQ(final_run.status, 0) << final_run.out << final_run.err;
  EXPECT_NE(final_run.out.find(", 0 mismatches, 0 not explained by earlier reports (ok)\n"), std::string::npos)
      << final_run.out;
  const fs::path final_report = state_ / "final-report.txt";
  EXPECT_NE(final_run.out.find("The final report is in " + final_report.string() + "."), std::string::npos)
      << final_run.out;
  ASSERT_TRUE(fs::is_regular_file(final_report));
  EXPECT_EQ(migration_file_mode(final_report), 0600u);

  auto verified = tool({"verify", "--full", "--source", source_.string(), "--target", config_.string(), "--state",
                        state_.string()});
  ASSERT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find(", 0 mismatches, "), std::string::npos) << verified.out;

  auto status = tool({"status", "--state", state_.string(), "--format", "json"});
  ASSERT_EQ(status.status, 0) << status.err;
  auto status_json = platform::json::parse(status.out);
  ASSERT_TRUE(status_json) << status.out;
  EXPECT_TRUE((*status_json)["meta"].contains("final_done")) << status.out;
  bool final_ok = false;
  for (const auto& run : (*status_json)["runs"]) final_ok |= run["mode"] == "final" && run["status"] == "ok";
  EXPECT_TRUE(final_ok) << status.out;
  auto status_text = tool({"status", "--state", state_.string()});
  ASSERT_EQ(status_text.status, 0) << status_text.err;
  EXPECT_EQ(status_text.out.find("not done"), std::string::npos) << status_text.out;

  auto errors = tool({"report", "--state", state_.string(), "--severity", "error"});
  ASSERT_EQ(errors.status, 0) << errors.err;
  EXPECT_NE(errors.out.find("\n0 rows\n"), std::string::npos) << errors.out;
  auto listed = tool({"report", "--state", state_.string(), "--format", "json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  auto rows = platform::json::parse(listed.out);
  ASSERT_TRUE(rows) << listed.out;
  EXPECT_TRUE(rows->is_array());
  // Every command closed the state database: no write-ahead log is left.
  for (const char* side : {"state.sqlite-wal", "state.sqlite-shm"}) EXPECT_FALSE(fs::exists(state_ / side)) << side;
}

// Bad input stops before anything is written: the source stays as it was
// (checked by `tool`) and so does the target.
TEST_F(Migration, BadInputStopsCleanly) {
  write_answers(state_);
  const fs::path fresh = dir_ / "fresh-state";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] {
         auto a = run_args(state_);
         a.back() = "mail,bogus";
         return a;
       }(),
       std::string("unknown category bogus (known: ") + kKnownCategories + ")"},
      {run_args(fresh), (fresh / "answers.toml").string() + " not found; run prepare first"},
  };
  for (const auto& c : cases) {
    auto r = tool(c.args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args) << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(fs::exists(target_store_)) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(fs::exists(state_ / "state.sqlite"));
    EXPECT_FALSE(fs::exists(fresh / "state.lock"));
  }
}

// A target that already holds a store another state folder made is refused,
// and left as it was.
TEST_F(Migration, RefusesATargetThatIsNotEmpty) {
  const fs::path other = dir_ / "other-state";
  write_answers(other);
  tool(run_args(other));  // whatever this run gets to, it makes the target a v1 store
  ASSERT_TRUE(fs::is_regular_file(target_store_));
  const auto target_before = folder_checksums(target_store_.parent_path());
  write_answers(state_);
  auto r = tool(run_args(state_));
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("the v1 --target already holds a v1 store that this --state did not create"),
            std::string::npos)
      << r.out << r.err;
  EXPECT_EQ(folder_checksums(target_store_.parent_path()), target_before);
}

// The README's main-job command: with no arguments the demo script generates
// a sample in a new folder below $TMPDIR, migrates it and says where the
// state directory and the final report are.
TEST(Demo, MigratesASampleAndSaysWhere) {
  tw::testing::TempDir tmp;
  const fs::path script = tw::testing::source_dir() / "tools" / "demo.sh";
  const fs::path build = binary_path().parent_path().parent_path().parent_path();
  auto r = run_program("/bin/bash", {script.string()},
                       RunOptions()
                           .with_env("BUILD_DIR", build.string())
                           .with_env("TMPDIR", tmp.path().string())
                           .with_env("TARNWICK_MIGRATE_STATE", std::nullopt)
                           .within(std::chrono::seconds(600)));
  std::vector<fs::path> made;
  for (const auto& e : fs::directory_iterator(tmp.path())) made.push_back(e.path());
  ASSERT_EQ(made.size(), 1u) << r.out << r.err;
  const fs::path state = made[0] / "state";
  EXPECT_NE(r.out.find("State directory:  " + state.string() + "\n"), std::string::npos) << r.out;
  for (const char* command : {" prepare --non-interactive ", " run --source "}) {
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
  }
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Final report:     " + (state / "final-report.txt").string() + "\n"), std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_regular_file(state / "final-report.txt"));
  for (const char* command : {" run --final --yes ", " verify --full ", " status --state ", " report --state "}) {
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace migrate::e2e
