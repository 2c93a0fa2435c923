#include <gtest/gtest.h>
#include <poll.h>

#include "platform/sql/pg_connection.h"
#include "platform/sql/pg_test_params.h"
#include "support/services.h"
#include "v1/store/error_helpers.h"
#include "v1/store/postgres/client_error.h"
#include "v1/store/postgres/recycle.h"
#include "v1/store/postgres/row_get.h"
#include "v1/store/postgres/postgres_error.h"

namespace v1::store::postgres {
namespace {

using platform::sql::PgConnection;
using platform::sql::testing::pg_params_from_env;
using store::testing::context_keys;
using store::testing::text_of;

// Polls the pending ROLLBACK until it leaves the "running" state, waiting
// for the session's socket between polls (at most about two seconds).
int settle(PgConnection& c) {
  int state = c.poll_deferred_rollback();
  for (int i = 0; i < 200 && state == 2; ++i) {
    pollfd fd{c.socket(), POLLIN, 0};
    ::poll(&fd, 1, 10);
    state = c.poll_deferred_rollback();
  }
  return state;
}

TEST(PostgresConnection, ServerErrorsCarryCodeDetailAndHint) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;

  auto zero = c->simple_query("SELECT 1 / 0");
  ASSERT_FALSE(zero);
  Error e = into_store_error(into_client_error(zero.error()));
  EXPECT_EQ(store::testing::event_name(e), "store.postgresql-error");
  EXPECT_EQ(context_keys(e), (std::vector<std::string>{"reason", "code"}));
  EXPECT_EQ(text_of(e, trc::Key::Code), "22012");
  EXPECT_EQ(text_of(e, trc::Key::Reason), "ERROR: division by zero");

  auto raised = c->simple_query(
      "DO $$ BEGIN RAISE EXCEPTION 'refused' USING DETAIL = 'the detail', HINT = 'the hint', "
      "ERRCODE = '23505'; END $$");
  ASSERT_FALSE(raised);
  Error full = into_store_error(into_client_error(raised.error()));
  EXPECT_EQ(context_keys(full), (std::vector<std::string>{"reason", "code", "details", "causedBy"}));
  EXPECT_EQ(text_of(full, trc::Key::Reason), "ERROR: refused");
  EXPECT_EQ(text_of(full, trc::Key::Code), "23505");
  EXPECT_EQ(text_of(full, trc::Key::Details), "the detail");
  EXPECT_EQ(text_of(full, trc::Key::CausedBy), "the hint");

  // The session stays usable after a failed statement.
  auto ok = c->simple_query("SELECT 2");
  ASSERT_TRUE(ok) << ok.error().text;
  EXPECT_EQ(ok->row(0).text(0), "2");
}

TEST(PostgresConnection, ClientErrorsCarryTheReasonOnly) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto params = pg_params_from_env(host);
  params.password = "not the password";
  params.user = "no_such_user_f14";
  auto refused = PgConnection::connect(params);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().text.empty());

  // A session the server ended: the client reports it itself.
  auto c = PgConnection::connect(pg_params_from_env(host));
  auto killer = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c && killer);
  ASSERT_TRUE(killer->simple_query("SELECT pg_terminate_backend(" + std::to_string(c->backend_pid()) + ")"));
  auto lost = c->simple_query("SELECT 1");
  ASSERT_FALSE(lost);
  Error e = into_store_error(into_client_error(lost.error()));
  if (lost.error().server) {
    // The server's farewell (57P01) may arrive before the client notices.
    EXPECT_EQ(text_of(e, trc::Key::Code), "57P01");
  } else {
    EXPECT_EQ(context_keys(e), std::vector<std::string>{"reason"});
  }
  EXPECT_TRUE(c->is_closed());
}

TEST(PostgresRowGetI64, ReadsTheSecondColumn) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;
  auto r = c->simple_query(
      "SELECT 'k'::bytea, v FROM (VALUES (42::int8), ('-9223372036854775808'::int8), "
      "(9223372036854775807::int8)) AS t(v)");
  ASSERT_TRUE(r) << r.error().text;
  ASSERT_EQ(r->rows(), 3);
  EXPECT_EQ(row_get_i64(r->row(0)), 42);
  EXPECT_EQ(row_get_i64(r->row(1)), INT64_MIN);
  EXPECT_EQ(row_get_i64(r->row(2)), INT64_MAX);

  for (const char* sql : {"SELECT 1::int8", "SELECT 1, NULL::int8", "SELECT 1, 7::int4", "SELECT 1, '7'::text"}) {
    auto bad = c->simple_query(sql);
    ASSERT_TRUE(bad) << sql;
    auto v = row_get_i64(bad->row(0));
    ASSERT_FALSE(v) << sql;
    EXPECT_EQ(store::testing::event_name(v.error()), "store.postgresql-error") << sql;
    EXPECT_EQ(context_keys(v.error()), std::vector<std::string>{"reason"}) << sql;
  }
}

TEST(PostgresRecycle, DeferredRollbackEndsTheTransaction) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;
  ASSERT_TRUE(c->simple_query("CREATE TEMP TABLE f14_t (v int)"));
  ASSERT_TRUE(c->simple_query("BEGIN; INSERT INTO f14_t VALUES (1)"));
  ASSERT_TRUE(c->start_deferred_rollback());
  EXPECT_TRUE(c->has_pending_rollback());
  // No second ROLLBACK is queued behind one still pending.
  if (c->poll_deferred_rollback() == 2) {
    EXPECT_FALSE(c->start_deferred_rollback());
  }

  for (auto method : {RecyclingMethod::Fast, RecyclingMethod::Verified}) {
    auto recycled = recycle_connection(*c, method);
    EXPECT_TRUE(recycled);
  }
  EXPECT_EQ(settle(*c), 0);
  EXPECT_FALSE(c->has_pending_rollback());
  auto count = c->simple_query("SELECT 1, count(*)::int8 FROM f14_t");
  ASSERT_TRUE(count) << count.error().text;
  EXPECT_EQ(row_get_i64(count->row(0)), 0);
  EXPECT_EQ(c->simple_query("SELECT current_setting('transaction_isolation')").has_value(), true);
}

TEST(PostgresRecycle, TheCleanMethodResetsTheSession) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c) << c.error().text;
  ASSERT_TRUE(c->simple_query("SET application_name = 'f14-changed'; CREATE TEMP TABLE f14_clean (v int)"));
  ASSERT_TRUE(recycle_connection(*c, RecyclingMethod::Clean));
  auto name = c->simple_query("SELECT current_setting('application_name')");
  ASSERT_TRUE(name);
  EXPECT_NE(name->row(0).text(0), "f14-changed");
  auto table = c->simple_query("SELECT to_regclass('pg_temp.f14_clean') IS NULL");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->row(0).text(0), "t");
}

TEST(PostgresRecycle, ClosedOrFailedSessionsAreRefused) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  auto killer = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(killer);

  // A session ended by the server is refused (seen as closed, or by the
  // check query's own error).
  auto closed = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(closed);
  ASSERT_TRUE(killer->simple_query("SELECT pg_terminate_backend(" + std::to_string(closed->backend_pid()) + ")"));
  EXPECT_FALSE(recycle_connection(*closed, RecyclingMethod::Verified));
  auto again = recycle_connection(*closed, RecyclingMethod::Fast);
  ASSERT_FALSE(again);
  EXPECT_EQ(std::get<std::string>(again.error()), "Connection closed");

  // A ROLLBACK whose session is ended before its answer fails; the session
  // is then refused as "Deferred ROLLBACK failed" (or the send already failed).
  auto c = PgConnection::connect(pg_params_from_env(host));
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->simple_query("BEGIN"));
  ASSERT_TRUE(killer->simple_query("SELECT pg_terminate_backend(" + std::to_string(c->backend_pid()) + ")"));
  if (c->start_deferred_rollback()) {
    pollfd fd{c->socket(), POLLIN, 0};
    ::poll(&fd, 1, 2000);
    auto refused = recycle_connection(*c, RecyclingMethod::Fast);
    ASSERT_FALSE(refused);
    EXPECT_EQ(std::get<std::string>(refused.error()), "Deferred ROLLBACK failed");
    EXPECT_FALSE(c->has_pending_rollback());
  }
}

}  // namespace
}  // namespace v1::store::postgres
