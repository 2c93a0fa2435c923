#include <gtest/gtest.h>

#include "db_fixture.h"

namespace state::sqlite {
namespace {

using Accounts = testing::StateDbTest;
using Change = AccountChange;

void apply(StateDb& db, uint32_t account, decltype(Change::shape) shape) {
  auto r = db.set_account_phase(Change{account, std::move(shape)}).await_reply();
  ASSERT_TRUE(r) << r.error().to_string();
}

AccountRow account_row(StateDb& db, uint32_t id) {
  auto rows = db.accounts().await_reply();
  EXPECT_TRUE(rows);
  for (auto& row : *rows)
    if (row.account_id == id) return row;
  ADD_FAILURE() << "no account " << id;
  return {};
}

TEST_F(Accounts, PendingCursorKeepsTheLargerPositionOthersTakeTheNew) {
  ASSERT_TRUE(db().save_cursor(1, 0, CursorMode::Pending, 100).await_reply());
  ASSERT_TRUE(db().save_cursor(1, 0, CursorMode::Pending, 50).await_reply());
  EXPECT_EQ(db().cursors(1).await_reply()->at(0).last_id, 100);
  ASSERT_TRUE(db().save_cursor(1, 0, CursorMode::Pending, 150).await_reply());
  EXPECT_EQ(db().cursors(1).await_reply()->at(0).last_id, 150);

  ASSERT_TRUE(db().save_cursor(2, 0, CursorMode::Checkpoint, 100).await_reply());
  ASSERT_TRUE(db().save_cursor(2, 0, CursorMode::Checkpoint, 50).await_reply());
  EXPECT_EQ(db().cursors(2).await_reply()->at(0).last_id, 50);
}

TEST_F(Accounts, CursorsOrderByCollectionThenModeText) {
  ASSERT_TRUE(db().save_cursor(1, 3, CursorMode::Pending, 1).await_reply());
  ASSERT_TRUE(db().save_cursor(1, 3, CursorMode::Log, 2).await_reply());
  ASSERT_TRUE(db().save_cursor(1, 0, CursorMode::Started, 3).await_reply());
  ASSERT_TRUE(db().save_cursor(2, 0, CursorMode::Full, 4).await_reply());
  auto rows = *db().cursors(1).await_reply();
  EXPECT_EQ(rows, (std::vector<CursorRow>{{0, CursorMode::Started, 3}, {3, CursorMode::Log, 2}, {3, CursorMode::Pending, 1}}));

  exec("INSERT INTO cursor VALUES (9, 256, 'full', 1)");
  auto bad = db().cursors(9).await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "state database error: integer value 256 out of range at index: 0, name: collection");
}

TEST_F(Accounts, FailedCountsAttemptsAndSyncedResetsThem) {
  apply(db(), 7, Change::Failed{"boom"});
  EXPECT_EQ(account_row(db(), 7).attempts, 1u);
  apply(db(), 7, Change::Failed{"boom again"});
  auto row = account_row(db(), 7);
  EXPECT_EQ(row.attempts, 2u);
  EXPECT_EQ(row.phase, AccountPhase::Error);
  EXPECT_EQ(row.last_error, "boom again");

  apply(db(), 7, Change::Synced{0x1FE, 42});
  row = account_row(db(), 7);
  EXPECT_EQ(row.phase, AccountPhase::Done);
  EXPECT_EQ(row.attempts, 0u);
  EXPECT_EQ(row.last_error, std::nullopt);
  EXPECT_EQ(row.checkpoint, 42);
  EXPECT_EQ(row.synced, 0x1FE);
  EXPECT_GT(row.updated_at, 0);
}

TEST_F(Accounts, SyncedDropsOnlyTransientCursorsOfItsAccount) {
  const CursorMode modes[] = {CursorMode::Full,  CursorMode::Pending,   CursorMode::Checkpoint, CursorMode::Log,
                              CursorMode::Share, CursorMode::Finalized, CursorMode::Started};
  for (auto m : modes) {
    ASSERT_TRUE(db().save_cursor(1, 0, m, 5).await_reply());
    ASSERT_TRUE(db().save_cursor(2, 0, m, 5).await_reply());
  }
  apply(db(), 1, Change::Synced{0, 9});
  auto rows = *db().cursors(1).await_reply();
  EXPECT_EQ(rows, (std::vector<CursorRow>{{0, CursorMode::Checkpoint, 5}, {0, CursorMode::Log, 5}, {0, CursorMode::Share, 5}}));
  EXPECT_EQ(db().cursors(2).await_reply()->size(), 7u);
}

TEST_F(Accounts, FullStartedKeepsAttemptsAndMessage) {
  for (int i = 0; i < 3; ++i) apply(db(), 5, Change::Failed{"old"});
  apply(db(), 5, Change::Synced{6, 10});
  for (int i = 0; i < 3; ++i) apply(db(), 5, Change::Failed{"old"});
  apply(db(), 5, Change::FullStarted{1000, 4});
  auto row = account_row(db(), 5);
  EXPECT_EQ(row.phase, AccountPhase::Containers);
  EXPECT_EQ(row.checkpoint, std::nullopt);
  EXPECT_EQ(row.full_target, 1000);
  EXPECT_EQ(row.full_run, 4);
  EXPECT_EQ(row.synced, 0);
  EXPECT_EQ(row.attempts, 3u);
  EXPECT_EQ(row.last_error, "old");
}

TEST_F(Accounts, PhaseWipedAndRemoved) {
  apply(db(), 3, Change::Synced{6, 10});
  apply(db(), 3, Change::Phase{AccountPhase::Delta});
  auto row = account_row(db(), 3);
  EXPECT_EQ(row.phase, AccountPhase::Delta);
  EXPECT_EQ(row.checkpoint, 10);
  EXPECT_EQ(row.synced, 6);

  ASSERT_TRUE(db().save_cursor(3, 1, CursorMode::Full, 40).await_reply());
  ASSERT_TRUE(db().save_cursor(3, 2, CursorMode::Log, 7).await_reply());
  ASSERT_TRUE(db().save_cursor(4, 1, CursorMode::Full, 5).await_reply());
  apply(db(), 3, Change::Wiped{8});
  // A wiped account loses every cursor, so a later full copy starts over;
  // other accounts keep theirs.
  EXPECT_TRUE(db().cursors(3).await_reply()->empty());
  EXPECT_EQ(db().cursors(4).await_reply()->size(), 1u);
  row = account_row(db(), 3);
  EXPECT_EQ(row.phase, AccountPhase::Wiped);
  EXPECT_EQ(row.checkpoint, std::nullopt);
  EXPECT_EQ(row.full_target, std::nullopt);
  EXPECT_EQ(row.synced, 0);
  EXPECT_EQ(row.full_run, 8);

  ASSERT_TRUE(db().save_cursor(3, 1, CursorMode::Checkpoint, 1).await_reply());
  apply(db(), 3, Change::Removed{});
  apply(db(), 99, Change::Removed{});
  EXPECT_TRUE(db().accounts().await_reply()->empty());
  EXPECT_TRUE(db().cursors(3).await_reply()->empty());
}

TEST_F(Accounts, CountsAndErrorListing) {
  apply(db(), 1, Change::Phase{AccountPhase::Pending});
  apply(db(), 2, Change::Synced{0, 1});
  apply(db(), 3, Change::Failed{"x"});
  auto counts = *db().count_accounts_by_phase().await_reply();
  EXPECT_EQ(counts, (std::vector<std::pair<AccountPhase, int64_t>>{
                        {AccountPhase::Done, 1}, {AccountPhase::Error, 1}, {AccountPhase::Pending, 1}}));

  for (uint32_t id = 100; id < 125; ++id) apply(db(), id, Change::Failed{"x"});
  auto failed = *db().accounts_in_phase().await_reply();
  ASSERT_EQ(failed.size(), 20u);
  EXPECT_EQ(failed.front().account_id, 3u);
  EXPECT_EQ(failed.back().account_id, 118u);
}

TEST_F(Accounts, SyncedColumnReadsLow16BitsAndRefusesWiderValues) {
  exec("INSERT INTO account (account_id, phase, synced) VALUES (1, 'done', 65537)");
  EXPECT_EQ(account_row(db(), 1).synced, 1);
  exec("UPDATE account SET synced = 4294967296");
  EXPECT_FALSE(db().accounts().await_reply());
}

TEST_F(Accounts, DecodingFailuresFailTheWholeListing) {
  exec("INSERT INTO account (account_id, phase) VALUES (1, 'done'), (2, 'Pending')");
  auto bad = db().accounts().await_reply();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(),
            "state database error: conversion error from type Text at index: 1, invalid AccountPhase value \"Pending\"");
  exec("UPDATE account SET phase = 'done', account_id = 4294967296 WHERE account_id = 2");
  EXPECT_FALSE(db().accounts().await_reply());
}

}  // namespace
}  // namespace state::sqlite
