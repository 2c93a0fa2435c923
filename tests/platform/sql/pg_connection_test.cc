#include "platform/sql/pg_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sql/pg_test_params.h"
#include "support/services.h"

namespace platform::sql {
namespace {

using testing::pg_params_from_env;

constexpr uint32_t kInt4Oid = 23;

TEST(PgConnection, ServerErrorsCarryTheirReport) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;

  auto zero = c->simple_query("SELECT 1 / 0");
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().text, "ERROR: division by zero");
  ASSERT_TRUE(zero.error().server);
  EXPECT_EQ(zero.error().server->code, "22012");
  EXPECT_EQ(zero.error().server->detail, std::nullopt);
  EXPECT_EQ(zero.error().server->hint, std::nullopt);

  auto raised = c->simple_query(
      "DO $$ BEGIN RAISE EXCEPTION 'refused' USING DETAIL = 'the detail', HINT = 'the hint', "
      "ERRCODE = '23505'; END $$");
  ASSERT_FALSE(raised);
  EXPECT_EQ(raised.error().text, "ERROR: refused");
  ASSERT_TRUE(raised.error().server);
  EXPECT_EQ(raised.error().server->code, "23505");
  EXPECT_EQ(raised.error().server->detail, "the detail");
  EXPECT_EQ(raised.error().server->hint, "the hint");

  // A failed statement ends the rest of its query; the session stays usable.
  ASSERT_TRUE(c->simple_query("CREATE TEMP TABLE pg_after (v int)"));
  auto second = c->simple_query("INSERT INTO pg_after VALUES (1); SELECT 1 / 0; INSERT INTO pg_after VALUES (2)");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, "ERROR: division by zero");
  auto count = c->simple_query("SELECT count(*) FROM pg_after");
  ASSERT_TRUE(count) << count.error().text;
  EXPECT_EQ(count->row(0).text(0), "0");
}

TEST(PgConnection, ClientErrorsHaveNoServerReport) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto params = pg_params_from_env(host);
  params.user = "no_such_user_pg";
  params.password = "not the password";
  auto refused = PgConnection::connect(params);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().text.empty());
  EXPECT_FALSE(refused.error().server);
  EXPECT_NE(refused.error().text.back(), '\n');
}

TEST(PgConnection, SimpleQueryAnswersTheLastStatement) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;

  auto last = c->simple_query("CREATE TEMP TABLE pg_rows (v int); INSERT INTO pg_rows VALUES (1), (2), (NULL); "
                              "SELECT v, 'x' FROM pg_rows ORDER BY v");
  ASSERT_TRUE(last) << last.error().text;
  ASSERT_EQ(last->rows(), 3);
  EXPECT_EQ(last->columns(), 2);
  EXPECT_EQ(last->row(0).columns(), 2);
  EXPECT_EQ(last->row(0).type(0), kInt4Oid);
  EXPECT_EQ(last->row(0).text(0), "1");
  EXPECT_EQ(last->row(1).text(0), "2");
  EXPECT_EQ(last->row(2).text(0), std::nullopt);
  EXPECT_EQ(last->row(2).text(1), "x");

  auto deleted = c->simple_query("DELETE FROM pg_rows WHERE v IS NOT NULL");
  ASSERT_TRUE(deleted) << deleted.error().text;
  EXPECT_EQ(deleted->affected_rows(), 2u);
  EXPECT_EQ(deleted->rows(), 0);

  auto empty = c->simple_query("");
  ASSERT_TRUE(empty) << empty.error().text;
  EXPECT_EQ(empty->rows(), 0);
  EXPECT_EQ(empty->affected_rows(), 0u);
}

TEST(PgConnection, DeferredRollbackIsAwaitedByTheNextQuery) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;
  EXPECT_EQ(c->poll_deferred_rollback(), 0);  // nothing pending

  ASSERT_TRUE(c->simple_query("CREATE TEMP TABLE pg_rb (v int)"));
  ASSERT_TRUE(c->simple_query("BEGIN; INSERT INTO pg_rb VALUES (1)"));
  ASSERT_TRUE(c->start_deferred_rollback());
  EXPECT_TRUE(c->has_pending_rollback());
  if (c->poll_deferred_rollback() == 2) {
    EXPECT_FALSE(c->start_deferred_rollback());
  }

  // The query waits for the ROLLBACK's answer first, so it sees its effect.
  auto count = c->simple_query("SELECT count(*) FROM pg_rb");
  ASSERT_TRUE(count) << count.error().text;
  EXPECT_EQ(count->row(0).text(0), "0");
  EXPECT_FALSE(c->has_pending_rollback());
}

TEST(PgConnection, ASessionEndedByTheServerIsClosed) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  auto killer = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c && killer);
  EXPECT_FALSE(c->is_closed());
  ASSERT_TRUE(killer->simple_query("SELECT pg_terminate_backend(" + std::to_string(c->backend_pid()) + ")"));
  auto lost = c->simple_query("SELECT 1");
  ASSERT_FALSE(lost);
  EXPECT_FALSE(lost.error().text.empty());
  if (lost.error().server) {
    EXPECT_EQ(lost.error().server->code, "57P01");
  }
  EXPECT_TRUE(c->is_closed());
}

}  // namespace
}  // namespace platform::sql
