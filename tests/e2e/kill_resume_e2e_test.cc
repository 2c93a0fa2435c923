// Runs that end abruptly resume: a named fault point (TW_FAULT_POINT) stops
// tarnwick-migrate at a chosen place of the sample store's migration, either
// killing it with SIGKILL or sending it SIGTERM once or twice. The same
// command started again completes from the saved progress, a full
// verification then finds no mismatch, and no command changes the source's
// files (checked by the fixture's `tool`).
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/migration_fixture.h"

namespace migrate::e2e {
namespace {

// Small batches, so that every collection, the settings and the change log
// take several of them and a point can act between two.
const std::vector<std::string> kSmallBatches = {"--batch-ops", "2"};
const std::vector<std::string> kFinalRun = {"--batch-ops", "2", "--final", "--yes", "--final-observation", "0"};

// What happens before the command that is stopped.
enum class KillBefore {
  Nothing,          // the first run is stopped
  FirstRun,         // one complete run before
  FirstRunAndMore,  // one complete run, then messages added to the source
};

struct KillCase {
  const char* label;
  const char* point;  // the TW_FAULT_POINT value
  KillBefore before;
  bool final_run;
};

const KillCase kKillCases[] = {
    {"DuringTheSettingsCopy", "settings-chunk@2", KillBefore::Nothing, false},
    {"InTheMiddleOfACollection", "batch-written@3", KillBefore::Nothing, false},
    {"BetweenTwoBatchesOfAnAccount", "between-batches@3", KillBefore::Nothing, false},
    {"DuringABlobCopy", "blob-written@2", KillBefore::Nothing, false},
    {"DuringTheChangeLogReplayOfAnIncrementalRun", "log-rows-applied@2", KillBefore::FirstRunAndMore, false},
    {"InTheFinalRunBeforeFinalize", "before-finalize", KillBefore::FirstRun, true},
    {"InTheFinalRunAfterFinalize", "after-finalize", KillBefore::FirstRun, true},
    {"DuringTheFinalRunsVerification", "verify-page@2", KillBefore::FirstRun, true},
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.point; }

class Stopped : public Migration {
 protected:
  // Prepares the state folder and runs what comes before the stopped
  // command.
  void prepare_for(KillBefore before) {
    auto prepared = prepare();
    ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
    if (before == KillBefore::Nothing) return;
    auto first = tool(run_args(state_, kSmallBatches));
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    if (before == KillBefore::FirstRunAndMore) {
      auto added = generate({"--out", sample_.string(), "--seed", "64", "--add", "2"});
      ASSERT_EQ(added.status, 0) << added.err;
    }
  }

  // The status of every recorded run, oldest first.
  std::vector<std::string> recorded_run_statuses() {
    auto status = tool({"status", "--state", state_.string(), "--format", "json"});
    EXPECT_EQ(status.status, 0) << status.err;
    auto parsed = platform::json::parse(status.out);
    std::vector<std::string> out;
    if (!parsed) {
      ADD_FAILURE() << status.out;
      return out;
    }
    for (const auto& run : (*parsed)["runs"]) out.insert(out.begin(), run["status"].get<std::string>());
    return out;
  }

  bool final_marked_done() {
    auto status = tool({"status", "--state", state_.string(), "--format", "json"});
    auto parsed = platform::json::parse(status.out);
    return parsed && (*parsed)["meta"].contains("final_done");
  }

  // The stopped command again: it completes, and a full verification then
  // finds the target equal to the source.
  void expect_resumes(const std::vector<std::string>& command, bool final_run) {
    auto again = tool(command);
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    auto summary = run_summary_of(again.out);
    ASSERT_TRUE(summary) << again.out;
    EXPECT_EQ(summary->status, "ok") << again.out;
    EXPECT_EQ(stat_of(*summary, "errors"), 0u) << again.out;
    if (final_run) {
      EXPECT_NE(again.out.find(", 0 mismatches, 0 not explained by earlier reports (ok)\n"), std::string::npos)
          << again.out;
      EXPECT_TRUE(final_marked_done());
    }
    auto verified = tool(verify_full_args());
    ASSERT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find(", 0 mismatches, 0 not explained by earlier reports (ok)\n"), std::string::npos)
        << verified.out;
  }
};

class KilledAt : public Stopped, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledAt, TheSameCommandResumesAndCompletes) {
  const KillCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepare_for(c.before));
  const auto command = run_args(state_, c.final_run ? kFinalRun : kSmallBatches);
  auto killed = tool(command, {{"TW_FAULT_POINT", c.point}});
  ASSERT_EQ(killed.signal, SIGKILL) << "exit status " << killed.status << "\n" << killed.out << killed.err;
  EXPECT_FALSE(run_summary_of(killed.out)) << killed.out;
  EXPECT_FALSE(final_marked_done());
  expect_resumes(command, c.final_run);
}

INSTANTIATE_TEST_SUITE_P(Points, KilledAt, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.label); });

// SIGTERM in the middle of a run: the first signal stops the run in order
// (recorded `interrupted`, summary printed, status 130); a second one ends
// the process at once with 130, leaving the run recorded as running, which
// the status shows as interrupted once no process holds the state folder.
// Either way the newest run shows as interrupted, and the next run completes.
struct TermCase {
  const char* label;
  const char* point;
  KillBefore before;
  bool final_run;
  bool orderly;
  const char* says;  // a further line of the stopped command's output, or null
};

const TermCase kTermCases[] = {
    {"OneSignalDuringACopy", "batch-written@3:term", KillBefore::Nothing, false, true, nullptr},
    // The final run itself is recorded ok; its verification, recorded as a
    // run of its own, is the one interrupted.
    {"OneSignalDuringTheFinalRunsVerification", "verify-page@2:term", KillBefore::FirstRun, true, true,
     " accounts checked, 0 mismatches, 0 not explained by earlier reports (interrupted)\n"
     "finalize completed but verification was interrupted: the final run is not marked done. Run --final again.\n"},
    {"TwoSignalsDuringACopy", "batch-written@3:term-twice", KillBefore::Nothing, false, false, nullptr},
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.point; }

class TerminatedAt : public Stopped, public ::testing::WithParamInterface<TermCase> {};

TEST_P(TerminatedAt, StopsWithStatus130AndTheNextRunCompletes) {
  const TermCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(prepare_for(c.before));
  // prepare writes no state database: before the first run there is no run to list.
  const auto runs_before = c.before == KillBefore::Nothing ? 0 : recorded_run_statuses().size();
  const auto command = run_args(state_, c.final_run ? kFinalRun : kSmallBatches);
  auto stopped = tool(command, {{"TW_FAULT_POINT", c.point}});
  EXPECT_EQ(stopped.status, 130) << "signal " << stopped.signal << "\n" << stopped.out << stopped.err;
  const std::string said = stopped.out + stopped.err;
  EXPECT_NE(said.find("shutdown requested: finishing in-flight batches and flushing state; signal again to exit "
                      "immediately"),
            std::string::npos)
      << said;
  const auto runs = recorded_run_statuses();
  ASSERT_GT(runs.size(), runs_before) << said;
  if (c.says != nullptr) {
    EXPECT_NE(stopped.out.find(c.says), std::string::npos) << stopped.out;
  }
  auto summary = run_summary_of(stopped.out);
  if (c.orderly) {
    ASSERT_TRUE(summary) << stopped.out;
    EXPECT_EQ(summary->status, "interrupted");
    EXPECT_EQ(runs.back(), "interrupted");
    EXPECT_EQ(said.find("signal received: exiting immediately"), std::string::npos) << said;
  } else {
    EXPECT_FALSE(summary) << stopped.out;
    EXPECT_EQ(runs.back(), "interrupted");
    EXPECT_NE(said.find("signal received: exiting immediately"), std::string::npos) << said;
  }
  EXPECT_FALSE(final_marked_done());
  expect_resumes(command, c.final_run);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatedAt, ::testing::ValuesIn(kTermCases),
                         [](const ::testing::TestParamInfo<TermCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace migrate::e2e
