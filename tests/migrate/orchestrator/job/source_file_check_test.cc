#include <gtest/gtest.h>

#include "job_fakes.h"

namespace job = migrate::orchestrator::job;
using model::Collection;
using state::CursorMode;
using tw::testing::JobHarness;
using tw::testing::make_job;
using tw::testing::saved_cursor;

namespace {

const char kChanged[] =
    "the SQLite source /srv/mail/data.sqlite changed after it was opened: a v0.16 server started, or another "
    "process (sqlite3, a backup tool) opened it and created a -wal file; stop every process using it and rerun";

TEST(SourceFileCheck, ACheckpointIsSavedOnlyWhileTheSourceFileIsUnchanged) {
  JobHarness h;
  auto ctx = h.context();
  auto j = make_job(*ctx, 6, 10);
  ASSERT_TRUE(job::save_collection_checkpoint(j, 1, CursorMode::Checkpoint, 10));
  EXPECT_EQ(h.src->sqlite_checks, 1);

  h.src->sqlite_changed = model::Error::fatal(kChanged);
  auto r = job::save_collection_checkpoint(j, 8, CursorMode::Checkpoint, 10);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), std::string("fatal error: ") + kChanged);
  EXPECT_EQ(saved_cursor(*h.state, 6, Collection::Calendar, CursorMode::Checkpoint), std::nullopt);
  EXPECT_EQ(job::find_cursor(j, 8, CursorMode::Checkpoint), nullptr);

  // Cursors of the other modes do not claim a finished collection.
  for (CursorMode mode : {CursorMode::Pending, CursorMode::Full, CursorMode::Started})
    ASSERT_TRUE(job::save_collection_checkpoint(j, 8, mode, 4));
  EXPECT_EQ(h.src->sqlite_checks, 2);
}

TEST(SourceFileCheck, TheReplayChecksAfterTheFixUpsAndAChangedFileLeavesTheAccountNotDone) {
  JobHarness h;
  auto ctx = h.context();
  h.src->sqlite_changed = model::Error::fatal(kChanged);
  auto j = make_job(*ctx, 6, 10);
  auto r = job::replay_changelog(j);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), std::string("fatal error: ") + kChanged);
  EXPECT_EQ(h.tgt->raise_calls, 1);
  auto accounts = h.state->accounts().await_reply();
  ASSERT_TRUE(accounts);
  EXPECT_TRUE(accounts->empty());

  h.src->sqlite_changed.reset();
  ASSERT_TRUE(job::replay_changelog(j));
  accounts = h.state->accounts().await_reply();
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 1u);
  EXPECT_EQ((*accounts)[0].phase, state::AccountPhase::Done);
}

TEST(SourceFileCheck, AFullCopyOverAChangedFileFailsBeforeItsFirstCheckpoint) {
  JobHarness h;
  auto ctx = h.context();
  h.src->documents[{6, Collection::Mailbox}] = {1, 2};
  h.src->sqlite_changed = model::Error::fatal(kChanged);
  auto j = make_job(*ctx, 6, 10);
  auto r = job::copy_account_full(std::nullopt, j);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), std::string("fatal error: ") + kChanged);
  EXPECT_EQ(saved_cursor(*h.state, 6, Collection::Mailbox, CursorMode::Checkpoint), std::nullopt);
  EXPECT_EQ(saved_cursor(*h.state, 6, Collection::Mailbox, CursorMode::Full), 2);
}

}  // namespace
