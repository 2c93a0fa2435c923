#include "platform/sql/pg_pool.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/sql/pg_test_params.h"
#include "support/services.h"

namespace platform::sql {
namespace {

using namespace std::chrono_literals;
using testing::pg_params_from_env;

PgPool pool_of(const std::string& host, std::size_t max_size, std::atomic<int>* opened = nullptr) {
  PgConnectParams params = pg_params_from_env(host);
  return PgPool(PgPool::Options{.max_size = max_size,
                                .create =
                                    [params, opened] {
                                      if (opened) ++*opened;
                                      return PgConnection::connect(params);
                                    },
                                .recycle = {}});
}

// A second session of the test server, to look at or act on the pool's.
PgConnection observer(const std::string& host) {
  auto c = PgConnection::connect(pg_params_from_env(host));
  EXPECT_TRUE(c) << c.error().text;
  return std::move(*c);
}

// Waits until the server sees session `pid` idle outside any transaction.
bool settled_idle(PgConnection& watcher, int pid) {
  const std::string sql = "SELECT state FROM pg_stat_activity WHERE pid = " + std::to_string(pid);
  for (int i = 0; i < 200; ++i) {
    auto r = watcher.simple_query(sql);
    if (r && r->rows() == 1 && r->row(0).text(0) == "idle") return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(PgPool, DefaultSizeFollowsTheCpuCount) {
  const std::pair<std::optional<unsigned>, std::size_t> cases[] = {
      {std::nullopt, 16}, {1, 16}, {2, 16}, {3, 16}, {4, 16}, {6, 24}, {8, 32}, {12, 32}, {64, 32}};
  for (const auto& [cpus, size] : cases) {
    EXPECT_EQ(PgPool::default_max_size(cpus), size) << (cpus ? std::to_string(*cpus) : "unknown");
  }
  const std::size_t here = PgPool::default_max_size();
  EXPECT_GE(here, 16u);
  EXPECT_LE(here, 32u);
}

TEST(PgPool, IdleSessionsAreReusedFirstInFirstOut) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  std::atomic<int> opened = 0;
  PgPool pool = pool_of(host, 4, &opened);
  auto a = pool.get();
  auto b = pool.get();
  ASSERT_TRUE(a && b);
  const int pid_a = (*a)->backend_pid();
  const int pid_b = (*b)->backend_pid();
  EXPECT_NE(pid_a, pid_b);
  a->release();
  b->release();
  EXPECT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool.idle(), 2u);

  auto first = pool.get();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->backend_pid(), pid_a);
  auto second = pool.get();
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)->backend_pid(), pid_b);
  EXPECT_EQ(opened.load(), 2);
}

TEST(PgPool, AFullPoolWaitsAndABrokenReleaseFreesTheSlot) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  std::atomic<int> opened = 0;
  PgPool pool = pool_of(host, 1, &opened);
  auto held = pool.get();
  ASSERT_TRUE(held);
  const int first_pid = (*held)->backend_pid();

  auto waiting = std::async(std::launch::async, [&] { return pool.get(); });
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);

  held->set_state(PgTransactionState::Broken);
  held->release();
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  auto next = waiting.get();
  ASSERT_TRUE(next) << next.error().text;
  EXPECT_NE((*next)->backend_pid(), first_pid);  // the broken session was closed
  EXPECT_EQ(opened.load(), 2);
  EXPECT_EQ(pool.size(), 1u);
}

TEST(PgPool, GivingBackInsideATransactionRollsItBack) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  PgPool pool = pool_of(host, 1);
  PgConnection watcher = observer(host);
  int pid = 0;
  {
    auto c = pool.get();
    ASSERT_TRUE(c);
    pid = (*c)->backend_pid();
    c->set_state(PgTransactionState::Open);
    ASSERT_TRUE((*c)->simple_query("START TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    ASSERT_TRUE((*c)->simple_query("CREATE TEMP TABLE pool_rollback (x int)"));
  }  // given back Open: ROLLBACK sent, not waited for
  EXPECT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool.idle(), 1u);
  EXPECT_TRUE(settled_idle(watcher, pid));

  auto again = pool.get();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->backend_pid(), pid);
  auto table = (*again)->simple_query("SELECT to_regclass('pg_temp.pool_rollback') IS NULL");
  ASSERT_TRUE(table) << table.error().text;
  EXPECT_EQ(table->row(0).text(0), "t");
}

TEST(PgPool, AFailedRollbackMakesThePoolOpenAnotherSession) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  std::atomic<int> opened = 0;
  PgPool pool = pool_of(host, 1, &opened);
  PgConnection killer = observer(host);
  int pid = 0;
  {
    auto c = pool.get();
    ASSERT_TRUE(c);
    pid = (*c)->backend_pid();
    c->set_state(PgTransactionState::Open);
    ASSERT_TRUE((*c)->simple_query("BEGIN"));
    // The server ends the session under the holder: the ROLLBACK sent at
    // the release cannot succeed.
    ASSERT_TRUE(killer.simple_query("SELECT pg_terminate_backend(" + std::to_string(pid) + ")"));
    std::this_thread::sleep_for(100ms);
  }
  auto next = pool.get();
  ASSERT_TRUE(next) << next.error().text;
  EXPECT_NE((*next)->backend_pid(), pid);
  EXPECT_EQ(opened.load(), 2);
  EXPECT_EQ(pool.size(), 1u);
  auto ok = (*next)->simple_query("SELECT 1");
  ASSERT_TRUE(ok) << ok.error().text;
}

TEST(PgPool, AFailedCommitClosesTheSessionAtRelease) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  std::atomic<int> opened = 0;
  PgPool pool = pool_of(host, 2, &opened);
  {
    auto c = pool.get();
    ASSERT_TRUE(c);
    ASSERT_TRUE((*c)->simple_query(
        "CREATE TEMP TABLE pool_commit (k int UNIQUE DEFERRABLE INITIALLY DEFERRED)"));
    c->set_state(PgTransactionState::Open);
    ASSERT_TRUE((*c)->simple_query("BEGIN; INSERT INTO pool_commit VALUES (1), (1)"));
    auto committed = c->finish((*c)->simple_query("COMMIT"));
    ASSERT_FALSE(committed);
    ASSERT_TRUE(committed.error().server);
    EXPECT_EQ(committed.error().server->code, "23505");
    EXPECT_EQ(c->state(), PgTransactionState::Broken);
  }
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(pool.idle(), 0u);

  auto c = pool.get();
  ASSERT_TRUE(c);
  c->set_state(PgTransactionState::Open);
  ASSERT_TRUE((*c)->simple_query("BEGIN"));
  EXPECT_TRUE(c->finish((*c)->simple_query("COMMIT")));
  EXPECT_EQ(c->state(), PgTransactionState::Idle);
  EXPECT_EQ(opened.load(), 2);
}

TEST(PgPool, AnUnreachableServerFailsEveryGetWithoutGrowing) {
  PgConnectParams params;
  params.host = "127.0.0.1";
  params.port = 1;  // nothing listens there
  params.database = "none";
  params.user = "none";
  params.connect_timeout_seconds = 5;
  PgPool pool(PgPool::Options{.max_size = 1, .create = [params] { return PgConnection::connect(params); },
                              .recycle = {}});
  for (int i = 0; i < 3; ++i) {
    auto c = pool.get();
    ASSERT_FALSE(c);
    EXPECT_NE(c.error().text.find("127.0.0.1"), std::string::npos) << c.error().text;
    EXPECT_FALSE(c.error().server);
  }
  EXPECT_EQ(pool.size(), 0u);
}

TEST(PgPool, TheOwnersRecycleCheckDecidesReuse) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  PgConnectParams params = pg_params_from_env(host);
  std::atomic<int> refusals = 0;
  PgPool pool(PgPool::Options{.max_size = 1,
                              .create = [params] { return PgConnection::connect(params); },
                              .recycle = [&](PgConnection&) {
                                ++refusals;
                                return false;
                              }});
  int pid = 0;
  {
    auto c = pool.get();
    ASSERT_TRUE(c);
    pid = (*c)->backend_pid();
  }
  auto c = pool.get();
  ASSERT_TRUE(c);
  EXPECT_EQ(refusals.load(), 1);
  EXPECT_NE((*c)->backend_pid(), pid);
  EXPECT_EQ(pool.size(), 1u);
}

}  // namespace
}  // namespace platform::sql
