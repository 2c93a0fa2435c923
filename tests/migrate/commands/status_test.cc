#include <gtest/gtest.h>

#include "migrate/commands/fixture_state_db.h"
#include "migrate/commands/status.h"
#include "platform/json/json.h"
#include "support/temp_dir.h"

namespace migrate::commands::status {
namespace {

using state::sqlite::OpenMode;
using state::sqlite::StateDb;

std::string timestamp(int64_t seconds) {
  std::string out = "x";
  write_utc_timestamp(out, seconds);
  return out.substr(1);  // appends, never replaces
}

TEST(UtcTimestamp, CalendarAndPadding) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {1700000000, "2023-11-14T22:13:20Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {-86400, "1969-12-31T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {-62135596800, "0001-01-01T00:00:00Z"},
      {-62167219200, "0000-01-01T00:00:00Z"},
      {-62167219201, "-001-12-31T23:59:59Z"},
      {253402300800, "10000-01-01T00:00:00Z"},
      {std::numeric_limits<int64_t>::max(), "292277026596-12-04T15:30:07Z"},
      {std::numeric_limits<int64_t>::min(), "-292277022657-01-27T08:29:52Z"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(timestamp(seconds), text) << seconds;
}

class StatusOfFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::write_fixture_state(tmp_.path()), "");
    auto db = StateDb::open(tmp_.path(), OpenMode::ReadOnly);
    ASSERT_TRUE(db) << db.error().to_string();
    auto record = collect_status(*db);
    ASSERT_TRUE(record) << record.error().to_string();
    record_ = std::move(*record);
  }
  tw::testing::TempDir tmp_;
  StatusRecord record_;
};

TEST_F(StatusOfFixture, Text) {
  const std::string expected = "State database: " + (tmp_.path() / "state.sqlite").string() +
                               "\n"
                               "tool_version           1.0.8\n"
                               "edition                enterprise\n"
                               "created_at             2023-11-14T22:13:20Z\n"
                               "source_store           abc\n"
                               "final_done             not done\n"
                               "\n"
                               "Accounts: 5\n"
                               "  done                  2\n"
                               "  error                 2\n"
                               "  pending               1\n"
                               "\n"
                               "Accounts in error:\n"
                               "           3  attempts 0   \n"
                               "           7  attempts 1   bad \"x\"\nline\n"
                               "\n"
                               "Recent runs:\n"
                               "  #2     final        interrupted  started 2023-11-14T22:16:40Z\n"
                               "  #1     incremental  ok           started 2023-11-14T22:13:20Z  took 100s\n"
                               "         emails_written=12\n"
                               "\n"
                               "Reports in the latest run:\n"
                               "  info     changed               1\n"
                               "  warning  truncated             1\n"
                               "\n"
                               "Reports in all runs:\n"
                               "  error    failed                1\n"
                               "  info     changed               1\n"
                               "  warning  truncated             1\n";
  EXPECT_EQ(status_text(record_), expected);
}

TEST_F(StatusOfFixture, Json) {
  const std::string expected =
      R"({"accounts":{"failed":[{"account_id":3,"attempts":0,"last_error":null,"updated_at":1700000050},)"
      R"({"account_id":7,"attempts":1,"last_error":"bad \"x\"\nline","updated_at":1700000050}],)"
      R"("phases":{"done":2,"error":2,"pending":1},"total":5},)"
      R"("meta":{"created_at":"1700000000","edition":"enterprise","source_store":"abc","tool_version":"1.0.8"},)"
      R"("reports":{"all_runs":[{"category":"failed","count":1,"severity":"error"},)"
      R"({"category":"changed","count":1,"severity":"info"},{"category":"truncated","count":1,"severity":"warning"}],)"
      R"("latest_run":[{"category":"changed","count":1,"severity":"info"},)"
      R"({"category":"truncated","count":1,"severity":"warning"}]},)"
      R"("runs":[{"finished_at":null,"id":2,"mode":"final","started_at":1700000200,"stats":{"a":0,"b":0},)"
      R"("status":"interrupted"},{"finished_at":1700000100,"id":1,"mode":"incremental","started_at":1700000000,)"
      R"("stats":{"emails_written":12,"objects_written":0},"status":"ok"}],"state":)" +
      platform::json::Json((tmp_.path() / "state.sqlite").string()).dump() + "}";
  EXPECT_EQ(status_json(record_), expected);
}

TEST(StatusText, FreshDatabaseWithoutRuns) {
  tw::testing::TempDir tmp;
  {
    auto db = StateDb::open(tmp.path(), OpenMode::Create);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->set_meta(state::MetaKey::CreatedAt, "abc").await_reply());
    ASSERT_TRUE(db->set_meta(state::MetaKey::FinalDone, "-1").await_reply());
  }
  auto db = StateDb::open(tmp.path(), OpenMode::ReadOnly);
  ASSERT_TRUE(db);
  auto record = collect_status(*db);
  ASSERT_TRUE(record);
  record->state.clear();  // no "State database" line then
  EXPECT_EQ(status_text(*record),
            "created_at             abc\n"
            "final_done             1969-12-31T23:59:59Z\n"
            "\nAccounts: 0\n"
            "\nRecent runs:\n  none\n"
            "\nReports in the latest run:\n  none\n"
            "\nReports in all runs:\n  none\n");
  EXPECT_EQ(status_json(*record),
            R"({"accounts":{"failed":[],"phases":{},"total":0},"meta":{"created_at":"abc","final_done":"-1"},)"
            R"("reports":{"all_runs":[],"latest_run":[]},"runs":[],"state":""})");
}

TEST(StatusText, TimeKeysOnlyWhenWholeNumbers) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"+1700000000", "2023-11-14T22:13:20Z"}, {"-0", "1970-01-01T00:00:00Z"},
      {"9223372036854775808", "9223372036854775808"}, {"12a", "12a"}, {"", ""}, {"+", "+"}, {" 1", " 1"},
      {"-9223372036854775808", "-292277022657-01-27T08:29:52Z"},
  };
  for (const auto& [stored, shown] : cases) {
    StatusRecord record;
    record.meta = {{state::MetaKey::CreatedAt, stored}, {state::MetaKey::Edition, "5"}};
    const std::string text = status_text(record);
    EXPECT_TRUE(text.starts_with("edition                5\ncreated_at             " + shown + "\n") ||
                text.starts_with("created_at             " + shown + "\n"))
        << text;
  }
}

TEST(StatusText, StatsLinesAndRunDurations) {
  StatusRecord record;
  auto run = [](int64_t id, int64_t started, std::optional<int64_t> finished, std::optional<std::string> stats) {
    return state::RunRow{id, started, finished, state::RunMode::Verify, state::RunStatus::Failed, std::move(stats)};
  };
  record.runs = {
      run(4, 0, 5, R"({"z":"x","a":0,"b":0.0,"c":[0],"d":0})"),
      run(3, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "not json"),
      run(2, 10, 4, "[1,2]"),
      run(1, 0, std::nullopt, std::nullopt),
  };
  const std::string text = status_text(record);
  EXPECT_NE(text.find("  #4     verify       failed       started 1970-01-01T00:00:00Z  took 5s\n"
                      "         b=0.0, c=[0], z=\"x\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("took 9223372036854775807s\n  #2 "), std::string::npos) << text;
  EXPECT_NE(text.find("took -6s\n  #1 "), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("started 1970-01-01T00:00:00Z\n\nReports in the latest run:\n  none\n"
                             "\nReports in all runs:\n  none\n"))
      << text;
}

TEST(StatusJson, StatsThatAreNotJsonAreNull) {
  StatusRecord record;
  record.runs = {{1, 5, std::nullopt, state::RunMode::Rollback, state::RunStatus::Running, "{broken"}};
  EXPECT_NE(status_json(record).find(R"("runs":[{"finished_at":null,"id":1,"mode":"rollback","started_at":5,)"
                                     R"("stats":null,"status":"running"}])"),
            std::string::npos);
}

TEST(CollectStatus, AtMostTwentyAccountsInErrorWithTheLowestIds) {
  tw::testing::TempDir tmp;
  {
    auto db = StateDb::open(tmp.path(), OpenMode::Create);
    ASSERT_TRUE(db);
    for (uint32_t id = 30; id >= 6; --id) {
      ASSERT_TRUE(db->set_account_phase({id, state::AccountChange::Failed{"e"}}).await_reply());
    }
  }
  auto db = StateDb::open(tmp.path(), OpenMode::ReadOnly);
  ASSERT_TRUE(db);
  auto record = collect_status(*db);
  ASSERT_TRUE(record);
  ASSERT_EQ(record->failed.size(), 20u);
  EXPECT_EQ(record->failed.front().account_id, 6u);
  EXPECT_EQ(record->failed.back().account_id, 25u);
  EXPECT_EQ(record->phases, (std::vector<std::pair<state::AccountPhase, int64_t>>{{state::AccountPhase::Error, 25}}));
  EXPECT_NE(status_text(*record).find("\nAccounts: 25\n  error                25\n"), std::string::npos);
}

TEST(CollectStatus, MissingDatabaseIsNotCreated) {
  tw::testing::TempDir tmp;
  auto db = StateDb::open(tmp.path() / "D", OpenMode::ReadOnly);
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().to_string(), "state database not found: " + (tmp.path() / "D/state.sqlite").string());
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "D"));
}

}  // namespace
}  // namespace migrate::commands::status
