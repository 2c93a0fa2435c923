// The writer thread's batching and transaction protocol, observed through
// jobs submitted directly.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "state/sqlite/state_db.h"
#include "support/temp_dir.h"

namespace state::sqlite {
namespace {

struct Batches {
  std::mutex mutex;
  std::vector<std::size_t> sizes;
  WriterHooks hooks() {
    return WriterHooks{[this](std::size_t n) {
      std::lock_guard lock(mutex);
      sizes.push_back(n);
    }};
  }
  std::vector<std::size_t> get() {
    std::lock_guard lock(mutex);
    return sizes;
  }
};

Reply<void> insert_meta(const StateDb& db, std::string key) {
  return db.submit<void>([key](Connection& c) -> Result<void> {
    TW_TRY(Statement s, c.prepare("INSERT INTO meta (key, value) VALUES (?1, 'v')"));
    TW_CHECK(s.bind_all({std::string_view(key)}));
    return s.run();
  });
}

int64_t count_meta(const StateDb& db) {
  auto r = db.submit<int64_t>([](Connection& c) -> Result<int64_t> {
                TW_TRY(Statement s, c.prepare("SELECT COUNT(*) FROM meta"));
                TW_CHECK(s.step());
                return s.column_int64(0);
              }).await_reply();
  EXPECT_TRUE(r);
  return r ? *r : -1;
}

// Submits a job that holds the writer until `release` is set.
Reply<void> hold_writer(const StateDb& db, std::promise<void>& started, std::shared_future<void> release) {
  return db.submit<void>([&started, release](Connection&) -> Result<void> {
    started.set_value();
    release.wait();
    return {};
  });
}

TEST(Writer, ThousandQueuedJobsRunAsBatchesOf512And488) {
  tw::testing::TempDir tmp;
  Batches batches;
  auto db = StateDb::open(tmp.path(), OpenMode::Create, batches.hooks());
  ASSERT_TRUE(db) << db.error().to_string();

  std::promise<void> started, release;
  auto hold = hold_writer(*db, started, release.get_future().share());
  started.get_future().wait();
  std::vector<Reply<void>> replies;
  for (int i = 0; i < 1000; ++i) replies.push_back(insert_meta(*db, "k" + std::to_string(i)));
  release.set_value();
  ASSERT_TRUE(hold.await_reply());
  for (auto& r : replies) ASSERT_TRUE(r.await_reply());

  EXPECT_EQ(batches.get(), (std::vector<std::size_t>{1, 512, 488}));
  EXPECT_EQ(count_meta(*db), 1000);
}

// Records the text of every statement the connection starts.
struct Trace {
  std::mutex mutex;
  std::vector<std::string> statements;
  static int callback(unsigned, void* ctx, void* p, void*) {
    auto* self = static_cast<Trace*>(ctx);
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    std::lock_guard lock(self->mutex);
    self->statements.emplace_back(sql != nullptr ? sql : "");
    sqlite3_free(sql);
    return 0;
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(statements, {});
  }
};

TEST(Writer, TransactionProtocolOfOneBatch) {
  tw::testing::TempDir tmp;
  auto db = StateDb::open(tmp.path(), OpenMode::Create);
  ASSERT_TRUE(db);
  Trace trace;
  ASSERT_TRUE(db->submit<void>([&trace](Connection& c) -> Result<void> {
                  sqlite3_trace_v2(c.raw(), SQLITE_TRACE_STMT, &Trace::callback, &trace);
                  return {};
                }).await_reply());
  trace.take();

  ASSERT_TRUE(db->submit<void>([](Connection& c) { return c.exec("INSERT INTO meta VALUES ('a', 'b')"); })
                  .await_reply());
  EXPECT_EQ(trace.take(), (std::vector<std::string>{"BEGIN IMMEDIATE", "SAVEPOINT job",
                                                    "INSERT INTO meta VALUES ('a', 'b')", "RELEASE job", "COMMIT"}));

  EXPECT_FALSE(db->submit<void>([](Connection& c) { return c.exec("INSERT INTO meta VALUES ('a', 'b')"); })
                   .await_reply());
  EXPECT_EQ(trace.take(),
            (std::vector<std::string>{"BEGIN IMMEDIATE", "SAVEPOINT job", "INSERT INTO meta VALUES ('a', 'b')",
                                      "ROLLBACK TO job;", "RELEASE job", "COMMIT"}));
}

TEST(Writer, FailingJobRollsBackAloneWhileNeighboursCommit) {
  tw::testing::TempDir tmp;
  Batches batches;
  auto db = StateDb::open(tmp.path(), OpenMode::Create, batches.hooks());
  ASSERT_TRUE(db);
  std::promise<void> started, release;
  auto hold = hold_writer(*db, started, release.get_future().share());
  started.get_future().wait();

  auto before = insert_meta(*db, "before");
  // Two statements: the first succeeds, the second violates the primary key;
  // the savepoint undoes both.
  auto failing = db->submit<void>([](Connection& c) -> Result<void> {
    TW_CHECK(c.exec("INSERT INTO meta (key, value) VALUES ('partial', 'v')"));
    return c.exec("INSERT INTO meta (key, value) VALUES ('before', 'again')");
  });
  auto after = insert_meta(*db, "after");
  release.set_value();

  EXPECT_TRUE(before.await_reply());
  auto err = failing.await_reply();
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error().kind(), StateError::Kind::Sqlite);
  EXPECT_NE(err.error().text().find("UNIQUE"), std::string::npos) << err.error().text();
  EXPECT_TRUE(after.await_reply());
  EXPECT_EQ(batches.get()[1], 3u);
  EXPECT_EQ(count_meta(*db), 2);
}

TEST(Writer, FailedCommitFailsTheWholeBatch) {
  tw::testing::TempDir tmp;
  auto db = StateDb::open(tmp.path(), OpenMode::Create);
  ASSERT_TRUE(db);
  std::promise<void> started, release;
  auto hold = hold_writer(*db, started, release.get_future().share());
  started.get_future().wait();

  auto first = insert_meta(*db, "first");
  // A commit hook that refuses once turns this batch's COMMIT into a failure.
  auto refuse = db->submit<void>([](Connection& c) -> Result<void> {
    sqlite3_commit_hook(
        c.raw(),
        [](void* raw) -> int {
          sqlite3_commit_hook(static_cast<sqlite3*>(raw), nullptr, nullptr);
          return 1;
        },
        c.raw());
    return {};
  });
  auto last = insert_meta(*db, "last");
  release.set_value();

  auto a = first.await_reply(), b = refuse.await_reply(), c = last.await_reply();
  ASSERT_FALSE(a);
  ASSERT_FALSE(b);
  ASSERT_FALSE(c);
  EXPECT_EQ(a.error(), b.error());
  EXPECT_EQ(b.error(), c.error());
  EXPECT_EQ(a.error().kind(), StateError::Kind::Sqlite);
  EXPECT_EQ(count_meta(*db), 0);
  // The writer goes on with the next batch.
  EXPECT_TRUE(insert_meta(*db, "later").await_reply());
  EXPECT_EQ(count_meta(*db), 1);
}

TEST(Writer, BrokenSavepointProtocolFailsTheWholeBatch) {
  tw::testing::TempDir tmp;
  auto db = StateDb::open(tmp.path(), OpenMode::Create);
  ASSERT_TRUE(db);
  std::promise<void> started, release;
  auto hold = hold_writer(*db, started, release.get_future().share());
  started.get_future().wait();
  auto first = insert_meta(*db, "first");
  // Releasing its own savepoint inside a job makes the writer's "RELEASE job"
  // fail.
  auto rogue = db->submit<void>([](Connection& c) { return c.exec("RELEASE job"); });
  auto never = insert_meta(*db, "never");
  release.set_value();
  auto a = first.await_reply(), b = rogue.await_reply(), c = never.await_reply();
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), b.error());
  EXPECT_EQ(a.error(), c.error());
  EXPECT_EQ(count_meta(*db), 0);
}

TEST(Writer, ReadOnlyHandleRunsJobsWithoutTransactions) {
  tw::testing::TempDir tmp;
  {
    auto rw = StateDb::open(tmp.path(), OpenMode::Create);
    ASSERT_TRUE(rw);
    ASSERT_TRUE(insert_meta(*rw, "present").await_reply());
  }
  auto db = StateDb::open(tmp.path(), OpenMode::ReadOnly);
  ASSERT_TRUE(db) << db.error().to_string();
  auto before = db->meta(MetaKey::Edition);
  auto write = insert_meta(*db, "refused");
  auto after = db->submit<int64_t>([](Connection& c) -> Result<int64_t> {
    TW_TRY(Statement s, c.prepare("SELECT COUNT(*) FROM meta"));
    TW_CHECK(s.step());
    return s.column_int64(0);
  });
  EXPECT_TRUE(before.await_reply());
  auto w = write.await_reply();
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().kind(), StateError::Kind::Sqlite);
  EXPECT_EQ(after.await_reply(), 1);
}

TEST(Writer, CloseDrainsQueuedJobsFirst) {
  tw::testing::TempDir tmp;
  auto db = StateDb::open(tmp.path(), OpenMode::Create);
  ASSERT_TRUE(db);
  std::promise<void> started, release;
  auto hold = hold_writer(*db, started, release.get_future().share());
  started.get_future().wait();
  std::vector<Reply<void>> replies;
  for (int i = 0; i < 100; ++i) replies.push_back(insert_meta(*db, "k" + std::to_string(i)));
  std::thread releaser([&] { release.set_value(); });
  db->close();
  releaser.join();
  for (auto& r : replies) EXPECT_TRUE(r.await_reply());

  auto reopened = StateDb::open(tmp.path(), OpenMode::ReadOnly);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(count_meta(*reopened), 100);
}

TEST(Writer, CallsAfterTheWriterStoppedFailAtOnce) {
  tw::testing::TempDir tmp;
  auto db = StateDb::open(tmp.path(), OpenMode::Create);
  ASSERT_TRUE(db);
  db->close();
  auto r = db->set_meta(MetaKey::Edition, "community").await_reply();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "state database writer has stopped");
}

TEST(Writer, WriterEndingWithJobsInHandAnswersWriterStopped) {
  tw::testing::TempDir tmp;
  auto db = StateDb::open(tmp.path(), OpenMode::Create);
  ASSERT_TRUE(db);
  // A job whose closure throws ends the writer thread abnormally.
  auto boom = db->submit<void>([](Connection&) -> Result<void> { throw std::runtime_error("boom"); });
  auto r = boom.await_reply();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), StateError::Kind::WriterStopped);
  auto later = db->delete_meta().await_reply();
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().kind(), StateError::Kind::WriterStopped);
}

}  // namespace
}  // namespace state::sqlite
