// Chunk writes of the SQLite back end: reservations, operations, the
// transaction and the busy retry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "v1/store/error_helpers.h"
#include "v1/store/log_key.h"

namespace v1::store::sqlite {
namespace {

using platform::sql::SqliteConnection;
using store::testing::event_name;
using store::testing::text_of;

class SqliteWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    SqliteSettings s = tw::testing::sqlite_settings<SqliteStore>(path_);
    s.busy_timeout = std::chrono::milliseconds(0);
    auto opened = SqliteStore::open(s);
    ASSERT_TRUE(opened) << opened.error();
    backend_ = *opened;
    ASSERT_TRUE(backend_->create_tables());
    store_ = Store(backend_);
  }

  Rows rows(const std::string& sql) {
    auto r = store_.query(sql, {});
    EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
    return r ? *r : Rows{};
  }

  tw::testing::TempDir dir_;
  std::filesystem::path path_ = dir_ / "store.sqlite";
  std::shared_ptr<SqliteStore> backend_;
  Store store_;
};

TEST_F(SqliteWrite, EmptyChunkCommits) {
  AssignedIds ids;
  EXPECT_TRUE(backend_->write(BatchChunk{}, ids));
}

TEST_F(SqliteWrite, TwoChangeIdRequestsOfOnePairReserveConsecutiveIds) {
  const std::vector<ChangeIdRequest> changed{{4, 0}, {4, 0}};
  const std::vector<Operation> ops{OpAccountId{4}, OpCollection{0}, OpLog{0, 0, 0, Bytes{9}}};
  BatchChunk chunk;
  chunk.changed = changed;
  chunk.ops = ops;
  AssignedIds ids;
  ASSERT_TRUE(backend_->write(chunk, ids));
  EXPECT_EQ(ids.change_ids, (std::vector<ChangeIdEntry>{{4, 0, 1}, {4, 0, 2}}));
  EXPECT_EQ(ids.change_id, 2u);
  EXPECT_TRUE(*backend_->exists('l', LogKey{2, 4, 0, std::nullopt}.serialize()));
}

TEST_F(SqliteWrite, LogEntryWithoutAChangeIdUsesZero) {
  const std::vector<Operation> ops{OpAccountId{4}, OpLog{0, 3, 0, Bytes{9}}};
  BatchChunk chunk;
  chunk.ops = ops;
  AssignedIds ids;
  ASSERT_TRUE(backend_->write(chunk, ids));
  EXPECT_TRUE(*backend_->exists('l', LogKey{0, 4, 3, std::nullopt}.serialize()));
}

TEST_F(SqliteWrite, LimitedCounterMayReachItsLimit) {
  WriteBatch b;
  b.with_account_id(5);
  auto& c = b.counter(CounterKey::account(5, 0));
  c.delta = 10;
  c.limited = true;
  c.limit = 10;
  ASSERT_TRUE(store_.commit(b));
  EXPECT_EQ(*store_.get_counter(ValueKey{5, 0, 0, UsageByKind{0}}), 10);
}

TEST_F(SqliteWrite, AtomicAddsOnMissingCounters) {
  WriteBatch b;
  b.push_value(Raw{{1}, 'n'}, OpAdd{-5}, 8);
  b.push_value(Raw{{2}, 'n'}, OpAdd{0}, 8);
  b.push_value(Raw{{3}, 'n'}, OpAddAndGet{4}, 8);
  b.push_value(Raw{{3}, 'n'}, OpAddAndGet{-1}, 8);
  auto ids = store_.commit(b);
  ASSERT_TRUE(ids);
  EXPECT_FALSE(*backend_->exists('n', Bytes{1}));
  EXPECT_TRUE(*backend_->exists('n', Bytes{2}));
  EXPECT_EQ(*backend_->get_counter('n', Bytes{2}), 0);
  EXPECT_EQ(ids->last_counter, 3);

  WriteBatch sub;
  sub.push_value(Raw{{3}, 'n'}, OpAdd{-5}, 8);
  ASSERT_TRUE(store_.commit(sub));
  EXPECT_EQ(*backend_->get_counter('n', Bytes{3}), -2);
}

TEST_F(SqliteWrite, KeyOnlyTablesAndEmptyValues) {
  WriteBatch b;
  b.set(Raw{{1}, 'b'}, Bytes{7, 7});
  b.set(Raw{{1}, 'p'}, Bytes{});
  ASSERT_TRUE(store_.commit(b));
  EXPECT_EQ(rows("SELECT k FROM b"), (Rows{{Bytes{1}}}));
  EXPECT_EQ(rows("SELECT typeof(v), length(v) FROM p"), (Rows{{std::string("blob"), int64_t{0}}}));
}

TEST_F(SqliteWrite, ChunksCommitInOrderAndReturnTheirIds) {
  WriteBatch b;
  b.with_account_id(1).with_collection(0);
  const uint32_t first = b.with_new_documents(2);
  b.set(Property{1}, Bytes{1});
  b.commit_point();
  const uint32_t second = b.with_new_documents(1);
  b.set(Property{1}, Bytes{2});
  auto ids = store_.commit(b);
  ASSERT_TRUE(ids);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(ids->ids, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_TRUE(*store_.exists(ValueKey{1, 0, 1, Property{1}}));
  EXPECT_TRUE(*store_.exists(ValueKey{1, 0, 3, Property{1}}));
}

// Holds the write lock of the database from a connection of its own.
struct WriteLock {
  std::unique_ptr<SqliteConnection> c;
  explicit WriteLock(const std::filesystem::path& path) {
    auto opened = SqliteConnection::open(path.string(), SqliteConnection::kReadWrite);
    EXPECT_TRUE(opened);
    c = std::move(*opened);
    EXPECT_TRUE(c->exec("BEGIN IMMEDIATE"));
  }
  void release() { EXPECT_TRUE(c->exec("ROLLBACK")); }
};

TEST_F(SqliteWrite, StaysLockedThenDatabaseIsLocked) {
  WriteLock lock(path_);
  uint32_t waits = 0;
  backend_->set_busy_retry({23, std::chrono::milliseconds(10'000), [&](uint32_t) {
                              ++waits;
                              return std::chrono::microseconds(0);
                            }});
  WriteBatch b;
  b.set(Raw{{1}, 't'}, Bytes{1});
  auto r = store_.commit(b);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Database is locked");
  EXPECT_EQ(text_of(r.error(), trc::Key::CausedBy), "vendor/v1/crates/store/src/backend/sqlite/write:36");
  EXPECT_EQ(waits, 24u);  // 25 attempts
  lock.release();
  EXPECT_FALSE(*backend_->exists('t', Bytes{1}));
}

TEST_F(SqliteWrite, TimeBudgetEndsTheRetry) {
  WriteLock lock(path_);
  uint32_t waits = 0;
  // Waits of 600 ms against a budget of 1 s: the second wait always runs
  // past the budget, and the first leaves ample margin on a loaded machine.
  backend_->set_busy_retry({23, std::chrono::milliseconds(1000), [&](uint32_t) {
                              ++waits;
                              return std::chrono::microseconds(600'000);
                            }});
  WriteBatch b;
  b.set(Raw{{1}, 't'}, Bytes{1});
  auto r = store_.commit(b);
  ASSERT_FALSE(r);
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Database is locked");
  EXPECT_EQ(waits, 2u);
}

TEST_F(SqliteWrite, BusyTwiceThenCommittedKeepsOnlyTheLastAttemptsIds) {
  WriteLock lock(path_);
  std::vector<uint32_t> waits;
  backend_->set_busy_retry({23, std::chrono::milliseconds(10'000), [&](uint32_t attempt) {
                              waits.push_back(attempt);
                              if (attempt == 1) lock.release();
                              return std::chrono::microseconds(0);
                            }});
  WriteBatch b;
  b.with_account_id(3).with_collection(0).with_document(1);
  b.log_update_document(0);
  auto ids = store_.commit(b);
  ASSERT_TRUE(ids) << ids.error().to_string();
  EXPECT_EQ(waits, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(ids->change_ids, (std::vector<ChangeIdEntry>{{3, 0, 1}}));
}

}  // namespace
}  // namespace v1::store::sqlite
