#include <gtest/gtest.h>

#include "db_fixture.h"

namespace state::sqlite {
namespace {

using Runs = testing::StateDbTest;

TEST_F(Runs, FirstRunGetsIdOneAndNoInterruptedRuns) {
  auto r = db().start_run(RunMode::Incremental).await_reply();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->run_id, 1);
  EXPECT_TRUE(r->interrupted.empty());
  auto rows = db().recent_runs(5).await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].status, RunStatus::Running);
  EXPECT_EQ((*rows)[0].mode, RunMode::Incremental);
  EXPECT_FALSE((*rows)[0].finished_at);
  EXPECT_FALSE((*rows)[0].stats);
  EXPECT_GT((*rows)[0].started_at, 1600000000);
}

TEST_F(Runs, StartMarksRunningRunsInterrupted) {
  exec("INSERT INTO run (id, started_at, mode, status) VALUES (1, 10, 'final', 'running'),"
       " (2, 11, 'final', 'ok'), (3, 12, 'incremental', 'running')");
  auto r = db().start_run(RunMode::Final).await_reply();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->interrupted, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(r->run_id, 4);
  EXPECT_EQ(query_text("SELECT group_concat(status, ',') FROM (SELECT status FROM run ORDER BY id)"),
            "interrupted,ok,interrupted,running");
}

TEST_F(Runs, FinishRunStoresStatusAndStats) {
  auto id = db().start_run(RunMode::Verify).await_reply()->run_id;
  ASSERT_TRUE(db().finish_run(id, RunStatus::Ok, R"({"issues":0})").await_reply());
  ASSERT_TRUE(db().finish_run(99, RunStatus::Failed, "{}").await_reply());  // no row: no error
  auto rows = *db().recent_runs(5).await_reply();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, RunStatus::Ok);
  EXPECT_EQ(rows[0].stats, R"({"issues":0})");
  EXPECT_TRUE(rows[0].finished_at);
}

TEST_F(Runs, PreviousRunSkipsVerifyRuns) {
  exec("INSERT INTO run (id, started_at, mode, status) VALUES (1, 1, 'incremental', 'ok'), (5, 1, 'verify', 'ok'),"
       " (6, 1, 'final', 'ok'), (7, 1, 'verify', 'running')");
  EXPECT_EQ((*db().previous_run(7).await_reply())->id, 6);
  EXPECT_EQ((*db().previous_run(6).await_reply())->id, 1);
  EXPECT_EQ(*db().previous_run(1).await_reply(), std::nullopt);
}

TEST_F(Runs, RecentRunsNewestFirstAndDecodingFailures) {
  exec("INSERT INTO run (id, started_at, mode, status) VALUES (1, 1, 'incremental', 'ok'), (2, 2, 'final', 'failed')");
  auto rows = *db().recent_runs(5).await_reply();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 2);
  EXPECT_TRUE(db().recent_runs(0).await_reply()->empty());

  exec("UPDATE run SET mode = 'Final' WHERE id = 2");
  auto bad = db().recent_runs(5).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(),
            "state database error: conversion error from type Text at index: 3, invalid RunMode value \"Final\"");

  exec("UPDATE run SET mode = NULL WHERE id = 2");
  bad = db().recent_runs(5).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "state database error: invalid column type Null at index: 3, name: mode");
}

TEST_F(Runs, MetaKeys) {
  EXPECT_EQ(*db().meta(MetaKey::Categories).await_reply(), std::nullopt);
  ASSERT_TRUE(db().set_meta(MetaKey::Categories, "settings").await_reply());
  ASSERT_TRUE(db().set_meta(MetaKey::Categories, "settings,mail").await_reply());
  EXPECT_EQ(*db().meta(MetaKey::Categories).await_reply(), "settings,mail");
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM meta WHERE key = 'categories'"), 1);

  ASSERT_TRUE(db().delete_meta().await_reply());  // nothing to delete
  ASSERT_TRUE(db().set_meta(MetaKey::FinalDone, "1700000000").await_reply());
  ASSERT_TRUE(db().delete_meta().await_reply());
  EXPECT_EQ(*db().meta(MetaKey::FinalDone).await_reply(), std::nullopt);
  EXPECT_EQ(*db().meta(MetaKey::Categories).await_reply(), "settings,mail");

  exec("UPDATE meta SET value = CAST(x'00' AS BLOB) WHERE key = 'categories'");
  auto bad = db().meta(MetaKey::Categories).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), StateError::Kind::Sqlite);
}

}  // namespace
}  // namespace state::sqlite
