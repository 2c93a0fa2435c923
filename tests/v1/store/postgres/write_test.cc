// The PostgreSQL chunk write against a real server: the retry of lock
// time-outs, unique violations, and the connection parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sql/pg_connection.h"
#include "platform/sql/pg_pool.h"
#include "test_database.h"
#include "v1/store/error_helpers.h"
#include "v1/store/write_batch.h"

namespace v1::store::postgres {
namespace {

using namespace std::chrono_literals;
using store::testing::context_keys;
using store::testing::event_name;
using store::testing::text_of;
using store::testing::uint_of;

#define TW_REQUIRE_DATABASE(db)                  \
  testing::TestDatabase db;                      \
  if (db.missing) {                              \
    if (tw::testing::in_ci()) FAIL() << *db.missing; \
    GTEST_SKIP() << *db.missing;                 \
  }

platform::sql::PgConnection session_on(const testing::TestDatabase& db) {
  const PostgresSettings s = db.settings();
  platform::sql::PgConnectParams p = connect_params(s);
  auto c = platform::sql::PgConnection::connect(p);
  EXPECT_TRUE(c) << c.error().text;
  return std::move(*c);
}

// A store whose statements give up waiting for a lock after 50 ms and
// whose retries do not wait.
std::shared_ptr<PostgresStore> impatient_store(const testing::TestDatabase& db) {
  PostgresSettings s = db.settings();
  s.options = "-c lock_timeout=50";
  auto store = PostgresStore::open(s);
  EXPECT_TRUE(store->create_tables());
  store->set_write_retry(WriteRetry{.max_counter = 23, .budget_seconds = 9, .delay = [](uint32_t) {
                                      return std::chrono::microseconds(0);
                                    }});
  return store;
}

WriteBatch set_raw(Bytes key, Bytes value) {
  WriteBatch b;
  b.set(Raw{std::move(key), 'v'}, std::move(value));
  return b;
}

TEST(PostgresWrite, ALockHeldElsewhereIsRetriedThenFailsWithTheAttempts) {
  TW_REQUIRE_DATABASE(db);
  auto store = impatient_store(db);
  Store handle(store);
  WriteBatch first = set_raw({1}, {1});
  ASSERT_TRUE(handle.commit(first));

  platform::sql::PgConnection holder = session_on(db);
  ASSERT_TRUE(holder.simple_query("BEGIN; SELECT * FROM v FOR UPDATE"));
  WriteBatch blocked = set_raw({1}, {2});
  const auto started = std::chrono::steady_clock::now();
  auto r = handle.commit(blocked);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.postgresql-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Code), "55P03");
  EXPECT_EQ(uint_of(r.error(), trc::Key::Attempt), 25u);
  EXPECT_LT(took, 10s);

  // Released while the writer retries: the write goes through.
  std::thread release([&] {
    std::this_thread::sleep_for(300ms);
    (void)holder.simple_query("ROLLBACK");
  });
  store->set_write_retry(WriteRetry{.max_counter = 23, .budget_seconds = 9, .delay = [](uint32_t) {
                                      return std::chrono::microseconds(50'000);
                                    }});
  auto later = handle.commit(blocked);
  release.join();
  ASSERT_TRUE(later) << later.error().to_string();
  auto value = handle.get_value<Bytes>(RawKey{{1}, 'v'}, [](ByteView, ByteView v) -> Result<Bytes> {
    return Bytes(v.begin(), v.end());
  });
  ASSERT_TRUE(value && *value);
  EXPECT_EQ(**value, Bytes{2});
}

TEST(PostgresWrite, AUniqueViolationOnEveryAttemptFailsTheAssertion) {
  TW_REQUIRE_DATABASE(db);
  auto store = impatient_store(db);
  Store handle(store);
  // A rule of the database's own: no two rows of v share a value.
  platform::sql::PgConnection admin = session_on(db);
  ASSERT_TRUE(admin.simple_query("CREATE UNIQUE INDEX v_values ON v (v)"));
  WriteBatch first = set_raw({1}, {7});
  ASSERT_TRUE(handle.commit(first));
  WriteBatch clash = set_raw({2}, {7});
  auto r = handle.commit(clash);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.assert-value-failed");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "Unique violation");
  EXPECT_EQ(context_keys(r.error()).front(), "reason");
}

TEST(PostgresWrite, OtherServerErrorsAreNotRetried) {
  TW_REQUIRE_DATABASE(db);
  auto store = impatient_store(db);
  Store handle(store);
  platform::sql::PgConnection admin = session_on(db);
  ASSERT_TRUE(admin.simple_query("ALTER TABLE v ADD CONSTRAINT short_values CHECK (length(v) < 2)"));
  WriteBatch wide = set_raw({1}, {1, 2, 3});
  auto r = handle.commit(wide);
  ASSERT_FALSE(r);
  EXPECT_EQ(text_of(r.error(), trc::Key::Code), "23514");
  const auto keys = context_keys(r.error());
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "attempt"), 0);
  // The session that failed went back rolled back: the store goes on.
  WriteBatch narrow = set_raw({1}, {1});
  EXPECT_TRUE(handle.commit(narrow));
}

// The session a write takes may still owe the answer to the ROLLBACK its
// earlier holder left; when that ROLLBACK failed, the session is closed and
// the write goes on with another.
TEST(PostgresWrite, ASessionWhoseEarlierRollbackFailedIsClosedAndTheWriteRetried) {
  TW_REQUIRE_DATABASE(db);
  ASSERT_TRUE(db.open_with_tables());
  std::atomic<int> opened = 0;
  platform::sql::PgPool::Options options;
  options.max_size = 1;
  options.create = [&opened, params = connect_params(db.settings())] {
    ++opened;
    return platform::sql::PgConnection::connect(params);
  };
  // Lends every idle session, as the fast check does while a ROLLBACK is
  // still running.
  options.recycle = [](platform::sql::PgConnection&) { return true; };
  platform::sql::PgPool pool(options);
  auto store = std::make_shared<PostgresStore>(pool);
  store->set_write_retry(WriteRetry{.max_counter = 23, .budget_seconds = 9, .delay = [](uint32_t) {
                                      return std::chrono::microseconds(0);
                                    }});
  auto killer = session_on(db);
  {
    auto c = pool.get();
    ASSERT_TRUE(c) << c.error().text;
    c->set_state(platform::sql::PgTransactionState::Open);
    ASSERT_TRUE((*c)->simple_query("BEGIN"));
    ASSERT_TRUE(killer.simple_query("SELECT pg_terminate_backend(" + std::to_string((*c)->backend_pid()) + ")"));
    std::this_thread::sleep_for(100ms);
  }  // given back Open: the ROLLBACK goes out on a session the server ended
  ASSERT_EQ(pool.idle(), 1u);

  Store handle(store);
  WriteBatch b = set_raw({4}, {2});
  auto committed = handle.commit(b);
  ASSERT_TRUE(committed) << committed.error().to_string();
  EXPECT_EQ(opened.load(), 2);
  EXPECT_EQ(pool.size(), 1u);
  auto rows = killer.simple_query("SELECT count(*) FROM v WHERE k = '\\x04'");
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ(rows->row(0).text(0), "1");
}

TEST(PostgresConnectParams, TlsChoosesTheModeAndTheCaBundle) {
  struct Case {
    bool tls;
    bool invalid;
    const char* mode;
    bool ca_bundle;
  };
  const Case cases[] = {
      {false, false, "disable", false},
      {false, true, "disable", false},
      {true, false, "verify-full", true},
      {true, true, "require", false},
  };
  for (const Case& c : cases) {
    PostgresSettings s;
    s.host = "db.example";
    s.database = "tarnwick";
    s.use_tls = c.tls;
    s.allow_invalid_certs = c.invalid;
    s.connect_timeout = 1500ms;
    const auto p = connect_params(s);
    EXPECT_EQ(p.sslmode, std::optional<std::string>(c.mode));
    EXPECT_EQ(p.sslrootcert.has_value(), c.ca_bundle);
    if (c.ca_bundle) {
      EXPECT_EQ(*p.sslrootcert, "/etc/ssl/certs/ca-certificates.crt");
    }
    EXPECT_EQ(p.connect_timeout_seconds, std::optional<uint32_t>(2));
  }
}

}  // namespace
}  // namespace v1::store::postgres
