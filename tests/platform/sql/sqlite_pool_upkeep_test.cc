// The pool's upkeep: connections opened at build, waiting at build, and the
// maintenance that closes idle and old connections and reopens up to the
// minimum. Limits are judged by an injected clock, so the real durations are
// tested without waiting for them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sql/sqlite_pool.h"
#include "support/temp_dir.h"

namespace platform::sql {
namespace {

using namespace std::chrono_literals;
using Opened = std::expected<std::unique_ptr<SqliteConnection>, SqliteError>;

// An opener that counts its calls and fails while `failing` is set.
struct CountingOpener {
  std::string path;
  std::atomic<int> calls{0};
  std::atomic<bool> failing{false};

  SqlitePool::Opener opener() {
    return [this]() -> Opened {
      ++calls;
      if (failing) return std::unexpected(SqliteError{14, "unable to open database file"});
      return SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate);
    };
  }
};

struct FakeClock {
  SqlitePool::Clock::time_point t{};
  std::function<SqlitePool::Clock::time_point()> fn() {
    return [this] { return t; };
  }
};

class SqlitePoolUpkeep : public ::testing::Test {
 protected:
  SqlitePool::Options options(std::size_t size) {
    opener.path = (dir / "p.sqlite").string();
    SqlitePool::Options o;
    o.max_size = size;
    o.min_idle = size;
    o.timeout = 50ms;
    o.open = opener.opener();
    o.now = clock.fn();
    return o;
  }

  tw::testing::TempDir dir;
  CountingOpener opener;
  FakeClock clock;
};

TEST_F(SqlitePoolUpkeep, BuildOpensTheMinimumIdleConnections) {
  auto pool = SqlitePool::build(options(3));
  ASSERT_TRUE(pool) << pool.error();
  EXPECT_EQ(opener.calls, 3);
  EXPECT_EQ(pool->open_connections(), 3u);
  EXPECT_EQ(pool->idle_connections(), 3u);
}

TEST_F(SqlitePoolUpkeep, WaitingBuildRetriesUntilTheTimeout) {
  SqlitePool::Options o = options(2);
  o.wait_at_build = true;
  o.timeout = 150ms;
  int reported = 0;
  o.on_open_error = [&](const std::string& text) {
    EXPECT_EQ(text, "unable to open database file");
    ++reported;
  };
  opener.failing = true;
  const auto start = std::chrono::steady_clock::now();
  auto pool = SqlitePool::build(o);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error(), "timed out waiting for connection: unable to open database file");
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 5s);
  EXPECT_GE(reported, 2);  // tried again, and every failure was told
  EXPECT_EQ(reported, opener.calls);
}

TEST_F(SqlitePoolUpkeep, WaitingBuildSucceedsOnceOpeningsRecover) {
  SqlitePool::Options o = options(2);
  o.wait_at_build = true;
  o.timeout = 5s;
  o.open = [&, inner = opener.opener()]() -> Opened {
    if (opener.calls < 2) {
      ++opener.calls;
      return std::unexpected(SqliteError{14, "unable to open database file"});
    }
    return inner();
  };
  auto pool = SqlitePool::build(o);
  ASSERT_TRUE(pool) << pool.error();
  EXPECT_EQ(opener.calls, 4);
  EXPECT_EQ(pool->idle_connections(), 2u);
}

TEST_F(SqlitePoolUpkeep, IdleTimeoutClosesOnlyConnectionsIdleThatLong) {
  SqlitePool::Options o = options(2);
  o.idle_timeout = 600s;
  auto pool = SqlitePool::build(o);
  ASSERT_TRUE(pool);
  clock.t += 100s;
  { auto used = pool->get(); }  // idle again from 100 s on
  clock.t += 499s;
  pool->maintain();
  EXPECT_EQ(opener.calls, 2);
  clock.t += 1s;  // the untouched one has been idle 600 s
  pool->maintain();
  EXPECT_EQ(opener.calls, 3);
  EXPECT_EQ(pool->open_connections(), 2u);
  EXPECT_EQ(pool->idle_connections(), 2u);
}

TEST_F(SqlitePoolUpkeep, MaxLifetimeReplacesOldIdleConnectionsButNotBorrowedOnes) {
  SqlitePool::Options o = options(2);
  o.max_lifetime = 1800s;
  auto pool = SqlitePool::build(o);
  ASSERT_TRUE(pool);
  auto held = pool->get();
  ASSERT_TRUE(held);
  clock.t += 1799s;
  pool->maintain();
  EXPECT_EQ(opener.calls, 2);
  clock.t += 1s;
  pool->maintain();
  EXPECT_EQ(opener.calls, 3);  // the idle one only
  EXPECT_EQ(pool->open_connections(), 2u);
  held = std::move(*pool->get());  // the old one comes back, the new one is out
  pool->maintain();
  EXPECT_EQ(opener.calls, 4);
  EXPECT_EQ(pool->open_connections(), 2u);
}

TEST_F(SqlitePoolUpkeep, FailedReopeningIsRetriedByTheNextPass) {
  SqlitePool::Options o = options(2);
  o.idle_timeout = 600s;
  int reported = 0;
  o.on_open_error = [&](const std::string&) { ++reported; };
  auto pool = SqlitePool::build(o);
  ASSERT_TRUE(pool);
  opener.failing = true;
  clock.t += 600s;
  pool->maintain();
  EXPECT_EQ(pool->open_connections(), 0u);
  EXPECT_EQ(reported, 1);  // the pass stopped at the first failure
  auto none = pool->get();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "timed out waiting for connection: unable to open database file");
  opener.failing = false;
  pool->maintain();
  EXPECT_EQ(pool->idle_connections(), 2u);
}

TEST_F(SqlitePoolUpkeep, MaintenanceThreadRunsAtItsIntervalAndStopsWithThePool) {
  SqlitePool::Options o = options(1);
  o.now = nullptr;  // the real clock
  o.idle_timeout = 5ms;
  o.maintenance_interval = 5ms;
  std::optional<PooledConnection> kept;
  {
    auto pool = SqlitePool::build(o);
    ASSERT_TRUE(pool);
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (opener.calls < 3 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
    EXPECT_GE(opener.calls, 3);
    auto c = pool->get();
    ASSERT_TRUE(c);
    kept.emplace(std::move(*c));
  }
  // The pool handle is gone; its maintenance stopped and the borrowed
  // connection still works.
  const int calls = opener.calls;
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(opener.calls, calls);
  EXPECT_TRUE((*kept)->exec("SELECT 1"));
}

}  // namespace
}  // namespace platform::sql
