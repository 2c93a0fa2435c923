// A whole migration into a version 1 store kept in PostgreSQL: the sample
// store is moved into a new database of the test PostgreSQL server
// (tests/services.sh) with prepare, a run, the final run, a full
// verification, status and report, each of which must succeed; the
// verification finds no mismatch. Without the server the test is skipped,
// and fails under CI. A FoundationDB target is refused.
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "e2e/migration_fixture.h"
#include "platform/sql/pg_connection.h"
#include "platform/sql/pg_test_params.h"
#include "support/services.h"

namespace migrate::e2e {
namespace {

namespace fs = std::filesystem;

class PostgresMigration : public Migration {
 protected:
  void SetUp() override {
    TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
    admin_ = platform::sql::testing::pg_params_from_env(host);
    static std::atomic<int> counter = 0;
    database_ = "tw_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    auto c = platform::sql::PgConnection::connect(admin_);
    ASSERT_TRUE(c) << "cannot reach the test PostgreSQL server: " << c.error().text;
    auto made = c->simple_query("CREATE DATABASE " + database_);
    ASSERT_TRUE(made) << made.error().text;
    created_ = true;
    Migration::SetUp();
  }

  void TearDown() override {
    if (!created_) return;
    if (auto c = platform::sql::PgConnection::connect(admin_)) {
      (void)c->simple_query("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    }
  }

  // The password is read from the test server's variable, never written
  // into the definition file.
  platform::json::Json target_definition() override {
    return platform::json::Json{
        {"@type", "PostgreSql"},
        {"host", admin_.host},
        {"port", admin_.port},
        {"database", database_},
        {"authUsername", admin_.user},
        {"authSecret", {{"@type", "EnvironmentVariable"}, {"variableName", "TW_TEST_PG_PASSWORD"}}},
        {"poolMaxConnections", 8},
    };
  }

  // Rows of one statement in the target database, or the error's text.
  std::string scalar(const std::string& sql) {
    platform::sql::PgConnectParams p = admin_;
    p.database = database_;
    auto c = platform::sql::PgConnection::connect(p);
    if (!c) return "error: " + c.error().text;
    auto r = c->simple_query(sql);
    if (!r) return "error: " + r.error().text;
    if (r->rows() == 0 || r->columns() == 0) return {};
    return std::string(r->row(0).text(0).value_or(""));
  }

  platform::sql::PgConnectParams admin_;
  std::string database_;
  bool created_ = false;
};

TEST_F(PostgresMigration, WholeRoadIntoANewDatabase) {
  auto prepared = prepare();
  ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;

  auto first = tool(run_args(state_));
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  auto first_summary = run_summary_of(first.out);
  ASSERT_TRUE(first_summary) << first.out;
  EXPECT_EQ(first_summary->status, "ok");
  EXPECT_GT(stat_of(*first_summary, "emails_written"), 0u);
  EXPECT_EQ(stat_of(*first_summary, "errors"), 0u);
  // The store is in the database: its subspace and search tables, holding
  // the migrated messages.
  EXPECT_EQ(scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename IN "
                   "('a', 'u', 's_email', 's_cal', 's_card', 's_file', 's_trace')"),
            "7");
  EXPECT_NE(scalar("SELECT count(*) FROM p"), "0");

  auto final_run = tool(run_args(state_, {"--final", "--yes", "--final-observation", "0"}));
  ASSERT_EQ(final_run.status, 0) << final_run.out << final_run.err;
  EXPECT_NE(final_run.out.find(", 0 mismatches, 0 not explained by earlier reports (ok)\n"), std::string::npos)
      << final_run.out;
  EXPECT_TRUE(fs::is_regular_file(state_ / "final-report.txt"));

  auto verified = tool(verify_full_args());
  ASSERT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find(", 0 mismatches, "), std::string::npos) << verified.out;

  auto status = tool({"status", "--state", state_.string(), "--format", "json"});
  ASSERT_EQ(status.status, 0) << status.err;
  auto status_json = platform::json::parse(status.out);
  ASSERT_TRUE(status_json) << status.out;
  bool final_ok = false;
  for (const auto& run : (*status_json)["runs"]) final_ok |= run["mode"] == "final" && run["status"] == "ok";
  EXPECT_TRUE(final_ok) << status.out;

  auto errors = tool({"report", "--state", state_.string(), "--severity", "error"});
  ASSERT_EQ(errors.status, 0) << errors.err;
  EXPECT_NE(errors.out.find("\n0 rows\n"), std::string::npos) << errors.out;
}

// FoundationDB is never compiled in: a run into such a target stops before
// anything is written, naming the missing back end.
class FoundationDbMigration : public Migration {
 protected:
  platform::json::Json target_definition() override {
    return platform::json::Json{{"@type", "FoundationDb"}, {"clusterFile", (dir_ / "fdb.cluster").string()}};
  }
};

TEST_F(FoundationDbMigration, IsRefusedWithTheMissingBackEnd) {
  auto prepared = prepare();
  ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
  auto r = tool(run_args(state_));
  EXPECT_NE(r.status, 0) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("Binary was not compiled with the selected data store backend"), std::string::npos)
      << r.out << r.err;
}

}  // namespace
}  // namespace migrate::e2e
