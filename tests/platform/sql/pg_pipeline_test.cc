// Statements with parameters and pipelines of them on the test server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sql/pg_connection.h"
#include "platform/sql/pg_test_params.h"
#include "support/services.h"

namespace platform::sql {
namespace {

using testing::pg_params_from_env;

// The direction ("F" sent, "B" received) and name of each traced message.
std::vector<std::string> traced_messages(std::FILE* f) {
  std::vector<std::string> out;
  std::rewind(f);
  char line[4096];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    // "F\t<length>\t<name>\t..."
    std::string l(line);
    const auto first = l.find('\t');
    const auto second = l.find('\t', first + 1);
    const auto third = l.find_first_of("\t\n", second + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    out.push_back(l.substr(0, first) + " " + l.substr(second + 1, third - second - 1));
  }
  return out;
}

TEST(PgPipeline, EveryStatementGoesOutBeforeTheFirstAnswerIsRead) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;
  ASSERT_TRUE(c->simple_query("CREATE TEMP TABLE piped (k bytea PRIMARY KEY, v bigint)"));

  std::FILE* trace = std::tmpfile();
  ASSERT_NE(trace, nullptr);
  c->trace(trace);
  const std::string zero("\0\1", 2);
  const std::vector<PgStatement> statements = {
      {"BEGIN", {}},
      {"INSERT INTO piped (k, v) VALUES ($1, $2) RETURNING v", {PgParam::bytes(zero), PgParam::text("7")}},
      {"SELECT k, v FROM piped WHERE k = $1", {PgParam::bytes(zero)}},
      {"COMMIT", {}},
  };
  auto answers = c->pipeline(statements);
  c->trace(nullptr);
  const std::vector<std::string> messages = traced_messages(trace);
  std::fclose(trace);

  ASSERT_EQ(answers.size(), 4u);
  for (const auto& a : answers) ASSERT_TRUE(a) << a.error().text;
  EXPECT_EQ(answers[1]->row(0).text(0), "7");
  EXPECT_EQ(answers[2]->row(0).text(0), "\\x0001");  // an empty-safe binary key came back whole

  // All four executions and the sync point are sent before anything is read.
  std::size_t executes = 0;
  std::size_t first_read = messages.size();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i] == "F Execute") ++executes;
    if (messages[i].starts_with("B ") && first_read == messages.size()) first_read = i;
  }
  ASSERT_EQ(executes, 4u);
  ASSERT_LT(first_read, messages.size());
  std::size_t sent_before_first_read = 0;
  for (std::size_t i = 0; i < first_read; ++i) sent_before_first_read += messages[i] == "F Execute" ? 1 : 0;
  EXPECT_EQ(sent_before_first_read, 4u);
  EXPECT_EQ(messages[first_read - 1], "F Sync");
}

TEST(PgPipeline, AFailureAbortsTheRestAndTheSessionGoesOn) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;
  const std::vector<PgStatement> statements = {
      {"SELECT 1", {}},
      {"SELECT 1 / 0", {}},
      {"SELECT 3", {}},
  };
  auto answers = c->pipeline(statements);
  ASSERT_EQ(answers.size(), 3u);
  ASSERT_TRUE(answers[0]);
  ASSERT_FALSE(answers[1]);
  ASSERT_TRUE(answers[1].error().server);
  EXPECT_EQ(answers[1].error().server->code, "22012");
  ASSERT_FALSE(answers[2]);
  EXPECT_EQ(answers[2].error().text, answers[1].error().text);

  const PgParam params[] = {PgParam::text("41")};
  auto after = c->exec("SELECT $1::int + 1", params);
  ASSERT_TRUE(after) << after.error().text;
  EXPECT_EQ(after->row(0).text(0), "42");
  const PgParam null_param[] = {PgParam{{}, true, true}};
  auto null = c->exec("SELECT $1::bytea IS NULL", null_param);
  ASSERT_TRUE(null) << null.error().text;
  EXPECT_EQ(null->row(0).text(0), "t");
}

}  // namespace
}  // namespace platform::sql
