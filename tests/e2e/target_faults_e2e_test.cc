// A target that cannot take the migration's writes: one that runs out of
// space (a file-size limit on the process stands in for a full disk) and one
// in a folder the process may not write. The command ends with exit status 1
// and an error that names the target's file and the system's cause; the state
// database stays readable, and a run that started is recorded failed. Once
// the fault is gone the next run completes and the full verification finds
// no mismatch.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/child_setup.h"
#include "e2e/migration_fixture.h"
#include "e2e/run_binary.h"
#include "platform/json/json.h"
#include "support/temp_dir.h"

namespace migrate::e2e {
namespace {

namespace fs = std::filesystem;
using platform::json::Json;

// The file-size limit of the full-disk case: the sample's blobs (about 3 MB)
// do not fit into the target below it, while the state database (about
// 100 KB with its log) and the run's log file stay well below it.
constexpr rlim_t kFaultFileSizeLimit = 1024 * 1024;

enum class TargetFault {
  FileSizeLimit,     // every file the process writes is limited in size
  UnwritableFolder,  // the target's folder may not be written
};

struct TargetFaultCase {
  const char* name;
  TargetFault fault;
  bool after_first_run;  // a first run fills the target before the fault
  // The error, "{path}" standing for the target's file.
  const char* error;
  // Whether the failed command records a run: a target that cannot be
  // opened stops the command before its run starts.
  bool run_recorded;
};

const TargetFaultCase kTargetFaultCases[] = {
    {"FullDisk", TargetFault::FileSizeLimit, false, "disk I/O error: {path}: File too large", true},
    {"UnwritableFolderOfANewTarget", TargetFault::UnwritableFolder, false,
     "cannot open the v1 target: cannot open the v1 target store: Failed to build connection pool: unable to open "
     "database file: {path}: Permission denied",
     false},
    {"UnwritableFolderOfAnExistingTarget", TargetFault::UnwritableFolder, true,
     "cannot open the v1 target: cannot open the v1 target store: Failed to build connection pool: attempt to write a "
     "readonly database: {path}: Permission denied",
     false},
};

void PrintTo(const TargetFaultCase& c, std::ostream* out) { *out << c.name; }

std::string fault_text_with_path(std::string text, const fs::path& path) {
  const std::string placeholder = "{path}";
  text.replace(text.find(placeholder), placeholder.size(), path.string());
  return text;
}

// The statuses of the runs `status --format json` lists, sorted.
std::vector<std::string> fault_run_statuses(const Json& status) {
  std::vector<std::string> out;
  for (const auto& run : status["runs"]) out.push_back(run["status"].get<std::string>());
  std::sort(out.begin(), out.end());
  return out;
}

class TargetFaults : public ::testing::TestWithParam<TargetFaultCase> {
 protected:
  void SetUp() override {
    // As root the commands run as an unprivileged user, which owns the
    // state folder and (while it may write it) the target's folder.
    if (::geteuid() == 0 && GetParam().fault == TargetFault::UnwritableFolder) {
      runuser_ = runuser_path();
      user_ = unprivileged_user();
      if (!runuser_ || !user_) GTEST_SKIP() << "needs runuser and the user nobody to run without root";
    }
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    auto made = run_program(sample_store_path(),
                            {"--out", sample_.string(), "--seed", "64", "--accounts", "2", "--messages", "4",
                             "--calendars", "1", "--events", "2", "--address-books", "1", "--contacts", "2"},
                            RunOptions().in(dir_.path()).within(std::chrono::seconds(120)));
    ASSERT_EQ(made.status, 0) << made.err;
    fs::create_directories(target_store_.parent_path());
    std::ofstream(config_) << Json{{"@type", "Sqlite"}, {"path", target_store_.string()}}.dump() << "\n";
    fs::create_directories(state_);
    fs::permissions(state_, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(state_ / "answers.toml") << kAnswers;
    if (user_) {
      for (const fs::path& p : {state_, state_ / "answers.toml", target_store_.parent_path()}) {
        ASSERT_EQ(::chown(p.c_str(), user_->uid, user_->gid), 0) << p;
      }
    }
  }

  // A folder left unwritable by a failed expectation would keep the
  // temporary folder from being removed.
  void TearDown() override {
    std::error_code ec;
    if (fs::exists(target_store_.parent_path(), ec)) {
      fs::permissions(target_store_.parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }

  // Takes away or gives back the right to write the target's folder.
  void set_target_folder_writable(bool writable) {
    const fs::path folder = target_store_.parent_path();
    if (user_) {
      ASSERT_EQ(::chown(folder.c_str(), writable ? user_->uid : 0, writable ? user_->gid : 0), 0);
      return;
    }
    const auto read_enter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder, writable ? read_enter | fs::perms::owner_write : read_enter);
  }

  RunResult tool(const std::vector<std::string>& args, std::function<void()> in_child = {}) {
    const auto options = RunOptions()
                             .in(dir_.path())
                             .with_env("TARNWICK_MIGRATE_STATE", std::nullopt)
                             .within(std::chrono::seconds(120))
                             .before_exec(std::move(in_child));
    return user_ ? run_binary_as(*runuser_, *user_, args, options) : run_binary(args, options);
  }

  std::vector<std::string> run_args() {
    return {"run",     "--source",      source_.string(), "--target", config_.string(), "--state", state_.string(),
            "--exclude", kLeftOut, "--retry-attempts", "1"};
  }

  std::optional<Json> status_json() {
    auto r = tool({"status", "--state", state_.string(), "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    auto parsed = platform::json::parse(r.out);
    EXPECT_TRUE(parsed) << r.out;
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
  }

  tw::testing::TempDir dir_;
  std::optional<fs::path> runuser_;
  std::optional<UnprivilegedUser> user_;
  fs::path sample_ = dir_ / "sample";
  fs::path source_ = dir_ / "sample" / "source.json";
  fs::path config_ = dir_ / "config.json";
  fs::path state_ = dir_ / "state";
  fs::path target_store_ = dir_ / "target" / "v1.sqlite";
};

TEST_P(TargetFaults, FailCleanlyAndTheNextRunCompletes) {
  const TargetFaultCase& c = GetParam();
  if (c.after_first_run) {
    auto first = tool(run_args());
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    auto added = run_program(sample_store_path(), {"--out", sample_.string(), "--seed", "65", "--add", "2"},
                             RunOptions().in(dir_.path()).within(std::chrono::seconds(120)));
    ASSERT_EQ(added.status, 0) << added.err;
  }
  std::vector<std::string> runs_before;
  if (c.after_first_run) {
    const auto before = status_json();
    ASSERT_TRUE(before);
    runs_before = fault_run_statuses(*before);
  }

  std::function<void()> limit;
  if (c.fault == TargetFault::FileSizeLimit) {
    limit = file_size_limit(kFaultFileSizeLimit);
  } else {
    set_target_folder_writable(false);
  }
  auto failed = tool(run_args(), limit);
  EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
  const std::string error = fault_text_with_path(c.error, target_store_);
  EXPECT_NE((failed.out + failed.err).find(error), std::string::npos) << error << "\n" << failed.out << failed.err;

  // The state database is readable, and holds the failed run (or no new run).
  const auto after = status_json();
  ASSERT_TRUE(after);
  auto expected_runs = runs_before;
  if (c.run_recorded) {
    expected_runs.push_back("failed");
    std::sort(expected_runs.begin(), expected_runs.end());
  }
  EXPECT_EQ(fault_run_statuses(*after), expected_runs);
  if (c.run_recorded) {
    auto errors = tool({"report", "--state", state_.string(), "--severity", "error"});
    EXPECT_EQ(errors.status, 0) << errors.err;
    EXPECT_NE(errors.out.find(error), std::string::npos) << errors.out;
  }

  // With the fault gone the next run completes, and the target matches the
  // source.
  if (c.fault == TargetFault::UnwritableFolder) set_target_folder_writable(true);
  auto next = tool(run_args());
  ASSERT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_NE(next.out.find(": ok ("), std::string::npos) << next.out;
  auto verified = tool({"verify", "--full", "--source", source_.string(), "--target", config_.string(), "--state",
                        state_.string()});
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find(", 0 mismatches, "), std::string::npos) << verified.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetFaults, ::testing::ValuesIn(kTargetFaultCases),
                         [](const ::testing::TestParamInfo<TargetFaultCase>& info) { return info.param.name; });

}  // namespace
}  // namespace migrate::e2e
