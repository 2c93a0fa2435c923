// Opening a store read-write and read-only: connection set-up, the
// immutable URI, the "-wal" flag, the worker bound and the pool's limits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <thread>

#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace v016::store::sqlite {
namespace {

using tw::testing::exec_sql;
using tw::testing::open_sqlite_with_tables;
using tw::testing::sqlite_settings;
using v016::store::testing::event_name;
using v016::store::testing::text_of;

namespace fs = std::filesystem;

Result<CommittedIds> put(const std::shared_ptr<SqliteStore>& store, Bytes key, Bytes value) {
  WriteBatch b;
  b.set(ValueClass::Any{'t', std::move(key)}, std::move(value));
  return Store(store).write({}, b.chunks().at(0));
}

TEST(SqliteOpen, WorkerThreadsAreAtLeastFour) {
  struct Case {
    std::optional<uint32_t> configured;
    uint32_t threads;
  };
  for (const Case& c : {Case{1, 4}, Case{2, 4}, Case{6, 6}, Case{8, 8}}) {
    SqliteSettings s;
    s.pool_workers = c.configured;
    EXPECT_EQ(worker_threads(s), c.threads) << *c.configured;
  }
  SqliteSettings unset;
  EXPECT_GE(worker_threads(unset), 4u);
  unset.pool_workers = 0;
  EXPECT_GE(worker_threads(unset), 4u);
}

TEST(SqliteOpen, ImmutableUrisEncodeEveryOtherByte) {
  EXPECT_EQ(immutable_uri("/tmp/a b%c/x-y_z.~db"), "file:///tmp/a%20b%25c/x-y_z.~db?immutable=1");
  EXPECT_EQ(immutable_uri("rel/\xC3\xA9?#"), "file:rel/%C3%A9%3F%23?immutable=1");
}

TEST(SqliteOpen, ReadWriteOpeningSetsUpEveryConnectionInWalMode) {
  tw::testing::TempDir dir;
  auto store = open_sqlite_with_tables<SqliteStore>(dir / "s.db");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->open_connections(), 4u);  // all opened when built
  EXPECT_EQ(store->worker_threads(), 4u);
  auto rows = Store(store).query("PRAGMA journal_mode", {});
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (LookupRows{{std::string("wal")}}));
  rows = Store(store).query("PRAGMA busy_timeout", {});
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (LookupRows{{int64_t{30000}}}));
}

TEST(SqliteOpen, ReadWriteOpeningOfAMissingDirectoryFailsAfterTheTimeout) {
  tw::testing::TempDir dir;
  SqliteSettings s = sqlite_settings<SqliteStore>(dir / "missing" / "s.db");
  s.connection_timeout = std::chrono::milliseconds(200);
  const auto start = std::chrono::steady_clock::now();
  auto store = SqliteStore::open(s);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), "Failed to build connection pool: timed out waiting for connection: unable to open database "
                           "file: " + (dir / "missing" / "s.db").string() + ": No such file or directory");
  EXPECT_GE(took, std::chrono::milliseconds(200));  // retried until the time-out, not failed at once
}

TEST(SqliteOpen, AFailingSetUpBatchFailsTheOpeningWithSqlitesMessage) {
  tw::testing::TempDir dir;
  // Another connection holds the file locked, so switching to WAL fails at
  // once (the set-up sets the busy time-out only after it).
  auto locker = platform::sql::SqliteConnection::open(
      (dir / "s.db").string(), platform::sql::SqliteConnection::kReadWrite | platform::sql::SqliteConnection::kCreate);
  ASSERT_TRUE(locker);
  ASSERT_TRUE((*locker)->exec("CREATE TABLE x (k BLOB); BEGIN EXCLUSIVE; INSERT INTO x VALUES (1);"));
  SqliteSettings s = sqlite_settings<SqliteStore>(dir / "s.db");
  s.connection_timeout = std::chrono::milliseconds(100);
  auto store = SqliteStore::open(s);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), "Failed to build connection pool: timed out waiting for connection: database is locked");
}

TEST(SqliteOpen, ThePoolKeepsEveryConnectionOpenAndRenewsThem) {
  SqliteSettings s;
  s.pool_max_connections = 7;
  const auto o = pool_options(s, nullptr);
  EXPECT_EQ(o.max_size, 7u);
  EXPECT_EQ(o.min_idle, 7u);
  EXPECT_TRUE(o.wait_at_build);
  EXPECT_TRUE(o.test_on_checkout);
  EXPECT_EQ(o.timeout, std::chrono::seconds(30));
  EXPECT_EQ(o.idle_timeout, std::chrono::milliseconds(std::chrono::seconds(600)));
  EXPECT_EQ(o.max_lifetime, std::chrono::milliseconds(std::chrono::seconds(1800)));
  EXPECT_EQ(o.maintenance_interval, std::chrono::milliseconds(std::chrono::seconds(30)));
}

TEST(SqliteOpen, ReadOnlyOpeningRefusesMissingFilesAndDirectories) {
  tw::testing::TempDir dir;
  for (const fs::path& p : {dir / "none.db", dir.path()}) {
    auto store = SqliteStore::open_read_only(sqlite_settings<SqliteStore>(p));
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error(), "SQLite database " + p.string() + " not found");
  }
}

TEST(SqliteOpen, ReadOnlyOpeningFollowsSymbolicLinksAndEscapesThePath) {
  tw::testing::TempDir dir;
  // A space and a '%' in the path must survive the URI's percent-encoding.
  const fs::path db = dir / "a b%c.db";
  {
    auto rw = open_sqlite_with_tables<SqliteStore>(db);
    ASSERT_TRUE(rw);
    ASSERT_TRUE(put(rw, {1}, {9}));
  }
  // The read-write store's WAL is checkpointed and removed on close.
  ASSERT_FALSE(fs::exists(db.string() + "-wal"));
  fs::create_symlink(db, dir / "link.db");
  auto opened = SqliteStore::open_read_only(sqlite_settings<SqliteStore>(dir / "link.db"));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_FALSE(opened->wal_present);
  auto value = Store(opened->store).get_bytes(RawKey{'t', {1}});
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, Bytes{9});
  // Immutable: SQLite writes nothing beside the file.
  EXPECT_FALSE(fs::exists(db.string() + "-wal"));
  EXPECT_FALSE(fs::exists(db.string() + "-shm"));
}

TEST(SqliteOpen, ReadOnlyOpeningWithAWalFileOpensThePlainPath) {
  tw::testing::TempDir dir;
  const fs::path db = dir / "s.db";
  auto rw = open_sqlite_with_tables<SqliteStore>(db);  // kept open, so its "-wal" file stays
  ASSERT_TRUE(rw);
  ASSERT_TRUE(put(rw, {1}, {7}));
  ASSERT_TRUE(fs::exists(db.string() + "-wal"));
  auto opened = SqliteStore::open_read_only(sqlite_settings<SqliteStore>(db));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(opened->wal_present);
  // The log is read as usual: the row written by the other store is seen.
  auto value = Store(opened->store).get_bytes(RawKey{'t', {1}});
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, Bytes{7});
}

TEST(SqliteOpen, AStoreOpenedReadOnlyRefusesWrites) {
  tw::testing::TempDir dir;
  const fs::path db = dir / "s.db";
  { ASSERT_TRUE(open_sqlite_with_tables<SqliteStore>(db)); }
  std::shared_ptr<SqliteStore> keep_wal;
  for (bool with_wal : {false, true}) {
    SCOPED_TRACE(with_wal ? "plain path" : "immutable");
    if (with_wal) {
      keep_wal = open_sqlite_with_tables<SqliteStore>(db);
      ASSERT_TRUE(put(keep_wal, {0}, {0}));
    }
    auto opened = SqliteStore::open_read_only(sqlite_settings<SqliteStore>(db));
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_EQ(opened->wal_present, with_wal);
    const std::shared_ptr<SqliteStore>& ro = opened->store;
    auto written = put(ro, {1}, {1});
    ASSERT_FALSE(written);
    EXPECT_EQ(event_name(written.error()), "store.sqlite-error");
    auto deleted = Store(ro).delete_range(RawKey{'t', {}}, RawKey{'t', {0xFF}});
    ASSERT_FALSE(deleted);
    EXPECT_EQ(event_name(deleted.error()), "store.sqlite-error");
    auto blob = ro->put_blob(Bytes{1}, Bytes{2});
    ASSERT_FALSE(blob);
    EXPECT_EQ(event_name(blob.error()), "store.sqlite-error");
    auto query = Store(ro).query("CREATE TABLE zz (x)", {});
    ASSERT_FALSE(query);
    EXPECT_FALSE(Store(ro).get_bytes(RawKey{'t', {1}}).value());
  }
}

TEST(SqliteOpen, ACheckoutWaitsForTheOnlyConnectionAndTimesOut) {
  tw::testing::TempDir dir;
  SqliteSettings s = sqlite_settings<SqliteStore>(dir / "s.db");
  s.pool_max_connections = 1;
  s.connection_timeout = std::chrono::milliseconds(200);
  auto opened = SqliteStore::open(s);
  ASSERT_TRUE(opened) << opened.error();
  auto store = *opened;
  ASSERT_TRUE(store->create_tables());
  ASSERT_TRUE(put(store, {1}, {1}));
  // A scan holds the only connection while its callback runs; a point read
  // in the callback's time waits for it and gives up after the time-out.
  std::optional<Result<bool>> inner;
  auto scan = Store(store).iterate(
      IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{'t', {}}}, ValueKey{0, 0, 0, ValueClass::Any{'t', {0xFF}}}),
      [&](ByteView, ByteView) -> Result<bool> {
        std::thread other([&] { inner = store->exists('t', Bytes{1}); });
        other.join();
        return true;
      });
  ASSERT_TRUE(scan);
  ASSERT_TRUE(inner && !*inner);
  EXPECT_EQ(event_name(inner->error()), "store.sqlite-error");
  EXPECT_EQ(text_of(inner->error(), trc::Key::Reason), "timed out waiting for connection");
  // Released, the connection serves the next job at once.
  EXPECT_TRUE(*store->exists('t', Bytes{1}));
}

TEST(SqliteOpen, JobsStartedInsideAJobOfTheSameStoreNeedNoSecondPermit) {
  tw::testing::TempDir dir;
  SqliteSettings s = sqlite_settings<SqliteStore>(dir / "s.db");
  s.pool_max_connections = 8;
  auto opened = SqliteStore::open(s);
  ASSERT_TRUE(opened) << opened.error();
  auto store = *opened;
  ASSERT_TRUE(store->create_tables());
  ASSERT_TRUE(put(store, {1}, {1}));
  // Four scans hold all four permits at once; each reads the store from
  // its callback.
  std::latch all_in(4);
  std::atomic<int> found{0};
  std::vector<std::thread> scans;
  for (int i = 0; i < 4; ++i) {
    scans.emplace_back([&] {
      auto r = store->iterate(ScanRange{'t', {}, {0xFF}, false, true, true, std::nullopt},
                              [&](ByteView key, ByteView) -> Result<bool> {
                                all_in.arrive_and_wait();
                                auto inner = store->exists('t', key);
                                if (inner && *inner) ++found;
                                return true;
                              });
      EXPECT_TRUE(r);
    });
  }
  for (auto& t : scans) t.join();
  EXPECT_EQ(found.load(), 4);
}

}  // namespace
}  // namespace v016::store::sqlite
