// The status and report commands seen from outside: exit statuses, the
// listing on standard output and nothing else there.
#include <gtest/gtest.h>

#include "e2e/run_binary.h"
#include "migrate/commands/fixture_state_db.h"
#include "support/temp_dir.h"

namespace migrate::e2e {
namespace {

namespace fs = std::filesystem;

class StateCommands : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(commands::testing::write_fixture_state(dir_.path() / "D"), ""); }

  RunResult run(std::vector<std::string> args) { return run_binary(args, RunOptions().in(dir_.path())); }

  tw::testing::TempDir dir_;
};

TEST(StateCommandsWithoutDatabase, FailWithoutCreatingAnything) {
  tw::testing::TempDir dir;
  fs::create_directory(dir / "E");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"status", "--state", "D"},
                                               {"status", "--state", "E", "--format", "json"},
                                               {"report", "--state", "D", "--format", "csv"}}) {
    auto r = run_binary(args, RunOptions().in(dir.path()));
    EXPECT_EQ(r.status, 2);  // a --state that names no migration, refused as run refuses one without answers
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("state database not found: " + args[2] + "/state.sqlite"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "D"));
  EXPECT_TRUE(fs::is_empty(dir / "E"));
}

TEST_F(StateCommands, StatusText) {
  auto r = run({"status", "--state", "D"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("State database: D/state.sqlite\ntool_version           1.0.8\n")) << r.out;
  EXPECT_NE(r.out.find("created_at             2023-11-14T22:13:20Z\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nAccounts: 5\n"), std::string::npos);
  EXPECT_NE(r.out.find("  #1     incremental  ok           started 2023-11-14T22:13:20Z  took 100s\n"
                       "         emails_written=12\n"),
            std::string::npos);
  EXPECT_TRUE(r.out.ends_with("  warning  truncated             1\n\n")) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(StateCommands, StatusJson) {
  auto r = run({"status", "--state", "D", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with(R"({"accounts":{"failed":[{"account_id":3,)")) << r.out;
  EXPECT_NE(r.out.find(R"("meta":{"created_at":"1700000000",)"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with(R"("state":"D/state.sqlite"})"
                              "\n"))
      << r.out;
}

TEST_F(StateCommands, ReportFormats) {
  auto text = run({"report", "--state", "D"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with("run    severity category   account    object               id"));
  EXPECT_TRUE(text.out.ends_with("status rewritten\n3 rows\n")) << text.out;

  auto csv = run({"report", "--state", "D", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "id,run,severity,category,account,object,object_id,message\n"
            "1,1,error,failed,7,email,12,could not copy\n"
            "2,2,warning,truncated,,,,\"cut, \"\"short\"\"\nhere\"\n"
            "3,2,info,changed,3,Task,,status rewritten\n");

  auto json = run({"report", "--state", "D", "--format", "json", "--limit", "1"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            R"([{"account":7,"category":"failed","id":1,"message":"could not copy","object":"email","object_id":12,)"
            R"("run":1,"severity":"error"}])"
            "\n");
}

TEST_F(StateCommands, ReportFilters) {
  const std::string header = "id,run,severity,category,account,object,object_id,message\n";
  const std::string row1 = "1,1,error,failed,7,email,12,could not copy\n";
  const std::string row3 = "3,2,info,changed,3,Task,,status rewritten\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--severity", "ERROR"}, header + row1},
      {{"--severity", "info"}, header + row3},
      {{"--run", "1"}, header + row1},
      {{"--run", "2", "--category", "changed"}, header + row3},
      {{"--category", "Changed"}, header},
      {{"--account", "3"}, header + row3},
      {{"--account", "4"}, header},
      {{"--limit", "0"}, header},
      {{"--limit", "18446744073709551615", "--run", "1"}, header + row1},
  };
  for (const auto& [filters, expected] : cases) {
    std::vector<std::string> args = {"report", "--state", "D", "--format", "csv"};
    args.insert(args.end(), filters.begin(), filters.end());
    auto r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected) << filters[0];
  }
}

TEST_F(StateCommands, UnknownSeverityIsAUsageError) {
  auto r = run({"report", "--state", "missing", "--severity", "fatal"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("unknown severity fatal (info, warning, error, verify)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace migrate::e2e
