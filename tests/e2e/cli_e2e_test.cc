// The executable seen from outside: exit statuses, usage texts, console and
// log file output.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/run_binary.h"
#include "support/temp_dir.h"

namespace migrate::e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kRun = {"run", "--source", "s.json", "--target", "t.json", "--state", "D"};

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& extra) {
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
  return out;
}

// The store definitions the run commands name: network stores, so that no
// location check applies and start-up gets as far as the command itself.
void write_definitions(const fs::path& dir) {
  for (const char* name : {"s.json", "t.json", "s", "t"}) std::ofstream(dir / name) << R"({"@type":"PostgreSql"})";
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Executable, VersionAndHelp) {
  auto v = run_binary({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "tarnwick-migrate 1.0.8\n");
  EXPECT_EQ(v.err, "");
  auto h = run_binary({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("Migrate a Tarnwick v0.16 deployment to v1.0"), std::string::npos);
  auto sub = run_binary({"help", "verify"});
  EXPECT_EQ(sub.status, 0);
  EXPECT_NE(sub.out.find("--sample <PERCENT>"), std::string::npos);
}

TEST(Executable, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--bogus"}, {"run", "--version"}, {"--log-level", "info"}, {"status"}, plus(kRun, {"--run", "1"}),
  };
  for (const auto& args : cases) {
    auto r = run_binary(args, RunOptions().with_env("TARNWICK_MIGRATE_STATE", std::nullopt));
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
}

TEST(Executable, BadOptionValuesQuoteTheReason) {
  const std::vector<std::string> verify = {"verify", "--source", "s", "--target", "t", "--state", "D"};
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {plus(kRun, {"--batch-ops", "1_000"}), "invalid digit found in string"},
      {plus(kRun, {"--batch-ops", "1e3"}), "invalid digit found in string"},
      {plus(kRun, {"--batch-ops="}), "cannot parse integer from empty string"},
      {plus(kRun, {"--batch-bytes", "18446744073709551616"}), "number too large to fit in target type"},
      {plus(kRun, {"--retry-attempts=4294967296"}), "4294967296 is not in 0..=4294967295"},
      {plus(kRun, {"--retry-attempts=-1"}), "-1 is not in 0..=4294967295"},
      {plus(kRun, {"--max-ops-per-sec", "0"}), "number would be zero for non-zero type"},
      {plus(kRun, {"--max-ops-per-sec", "4294967296"}), "number too large to fit in target type"},
      {plus(kRun, {"--path-map", "old=/new"}), "path map entries must be absolute paths: old=/new"},
      {plus(kRun, {"--path-map", "/old"}), "expected <from>=<to>, got /old"},
      {plus(kRun, {"--target-path-map", "/x="}), "path map entries must be absolute paths: /x="},
      {plus(kRun, {"--owner", ":1000"}), "invalid uid in :1000"},
      {plus(kRun, {"--owner", "1000"}), "expected <uid>:<gid>, got 1000"},
      {plus(kRun, {"--owner", "1:2:3"}), "invalid gid in 1:2:3"},
      {plus(verify, {"--sample=+300"}), "300 is not in 0..=255"},
      {plus(verify, {"--sample", "1", "--full"}), "cannot be used with '--full'"},
      {{"--log-format", "JSON", "status", "--state", "D"}, "[possible values: auto, text, json]"},
      {{"report", "--state", "D", "--format", "Text"}, "[possible values: text, csv, json]"},
  };
  for (const auto& [args, reason] : cases) {
    auto r = run_binary(args);
    EXPECT_EQ(r.status, 2) << reason;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
  }
}

TEST(Executable, StatusCreatesNoLogsAndLogsToStandardError) {
  tw::testing::TempDir dir;
  auto r = run_binary({"status", "--state", "D"}, RunOptions().in(dir.path()));
  EXPECT_EQ(r.status, 2);  // no state database to read: --state names no migration
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\"message\":\"command failed\""), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "D"));
}

// A refused command leaves nothing where its state folder did not exist
// (a mistyped --state): neither the folder nor its parents.
TEST(Executable, ARefusedCommandLeavesNoNewStateFolder) {
  tw::testing::TempDir dir;
  write_definitions(dir.path());
  for (const auto& state : {"D", "new/parents/D"}) {
    SCOPED_TRACE(state);
    auto r = run_binary({"run", "--source", "s.json", "--target", "t.json", "--state", state},
                        RunOptions().in(dir.path()));
    EXPECT_EQ(r.status, 2);  // no answers file: run prepare first
    EXPECT_NE(r.out.find("answers.toml not found; run prepare first"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "D"));
    EXPECT_FALSE(fs::exists(dir / "new"));
  }
  auto rollback = run_binary({"rollback", "--source", "t.json", "--target", "s.json", "--state", "R", "--yes"},
                             RunOptions().in(dir.path()));
  EXPECT_EQ(rollback.status, 1) << rollback.out << rollback.err;
  EXPECT_FALSE(fs::exists(dir / "R"));
  // A source that cannot be opened: prepare fails after its log file was made.
  std::ofstream(dir / "none.json") << R"({"@type":"Sqlite","path":")" << (dir / "none.sqlite").string() << "\"}";
  auto prepare = run_binary({"prepare", "--non-interactive", "--source", "none.json", "--state", "P/Q"},
                            RunOptions().in(dir.path()));
  EXPECT_EQ(prepare.status, 1);
  EXPECT_NE(prepare.out.find("cannot open the v0.16 store"), std::string::npos) << prepare.out << prepare.err;
  EXPECT_FALSE(fs::exists(dir / "P"));
}

TEST(Executable, RunLogsIntoAPrivateLogFileOfTheStateFolder) {
  tw::testing::TempDir dir;
  write_definitions(dir.path());
  fs::create_directory(dir / "D");
  auto r = run_binary(kRun, RunOptions().in(dir.path()));
  EXPECT_EQ(r.status, 2);  // no answers file: run prepare first
  EXPECT_EQ(mode_of(dir / "D/logs"), 0700u);
  const auto files = files_in(dir / "D/logs");
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(name.starts_with("run-") && name.ends_with(".log")) << name;
  EXPECT_EQ(mode_of(files[0]), 0600u);
  const std::string log = read_file(files[0]);
  EXPECT_TRUE(log.starts_with("{")) << log;
  EXPECT_NE(log.find("\"target\":\"tarnwick_migrate\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"message\":\"command failed\""), std::string::npos) << log;
  // Standard output is a pipe: the console lines are JSON too.
  EXPECT_TRUE(r.out.starts_with("{\"timestamp\":")) << r.out;
  EXPECT_NE(r.out.find("command failed"), std::string::npos);
}

TEST(Executable, FinalRunLogsIntoARunFileAndAppendsNothingElse) {
  tw::testing::TempDir dir;
  write_definitions(dir.path());
  fs::create_directory(dir / "D");
  ASSERT_EQ(run_binary(plus(kRun, {"--final"}), RunOptions().in(dir.path())).status, 2);  // no answers file
  ASSERT_EQ(run_binary(kRun, RunOptions().in(dir.path())).status, 2);
  const auto files = files_in(dir / "D/logs");
  ASSERT_EQ(files.size(), 2u);  // different process ids
  for (const auto& f : files) EXPECT_TRUE(f.filename().string().starts_with("run-"));
}

TEST(Executable, TextFormatOnAPipeHasNoColour) {
  tw::testing::TempDir dir;
  write_definitions(dir.path());
  fs::create_directory(dir / "D");
  auto r = run_binary(plus({"--log-format", "text"}, kRun), RunOptions().in(dir.path()));
  EXPECT_EQ(r.status, 2);  // no answers file
  EXPECT_NE(r.out.find("ERROR tarnwick_migrate: command failed"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  // The log file stays JSON whatever the console format.
  const auto files = files_in(dir / "D/logs");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(read_file(files[0]).starts_with("{"));
}

TEST(Executable, TextOnATerminalIsColoured) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal available here";
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  tw::testing::TempDir dir;
  auto r = run_binary({"status", "--state", "D", "--format", "json"}, RunOptions().in(dir.path()).stderr_to(slave));
  EXPECT_EQ(r.status, 2);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  std::string console;
  char buf[4096];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) console.append(buf, static_cast<std::size_t>(n));
  EXPECT_NE(console.find("command failed"), std::string::npos) << console;
  EXPECT_NE(console.find('\x1b'), std::string::npos) << console;
  ::close(slave);
  ::close(master);
}

TEST(Executable, LogsAsAFileMeansNoLogging) {
  tw::testing::TempDir dir;
  write_definitions(dir.path());
  fs::create_directories(dir / "D");
  std::ofstream(dir / "D/logs") << "not a directory";
  auto r = run_binary(kRun, RunOptions().in(dir.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("cannot initialize logging: ")) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(Executable, ClosedStandardOutputDoesNotCaptureTheLogFile) {
  // Were descriptor 1 left closed, the log file would be opened on it and
  // the console lines would land in the file a second time.
  tw::testing::TempDir dir;
  write_definitions(dir.path());
  fs::create_directory(dir / "D");
  RunOptions options;
  options.in(dir.path()).close_stdout = true;
  EXPECT_EQ(run_binary(kRun, options).status, 2);  // no answers file
  const auto files = files_in(dir / "D/logs");
  ASSERT_EQ(files.size(), 1u);
  const std::string log = read_file(files[0]);
  // The start-up note on the unchecked keyword fixture, then the failure,
  // each once.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  const std::string failed = "\"message\":\"command failed\"";
  const auto first = log.find(failed);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(failed, first + 1), std::string::npos) << log;
}

TEST(Executable, StateFromTheEnvironment) {
  tw::testing::TempDir dir;
  write_definitions(dir.path());
  fs::create_directory(dir / "D");
  fs::create_directory(dir / "E");
  auto r = run_binary({"run", "--source", "s", "--target", "t"},
                      RunOptions().in(dir.path()).with_env("TARNWICK_MIGRATE_STATE", "E"));
  EXPECT_EQ(r.status, 2);  // no answers file
  EXPECT_TRUE(fs::is_directory(dir / "E/logs"));
  r = run_binary(kRun, RunOptions().in(dir.path()).with_env("TARNWICK_MIGRATE_STATE", "E"));
  EXPECT_TRUE(fs::is_directory(dir / "D/logs"));  // the command line wins
}

}  // namespace
}  // namespace migrate::e2e
