#include <gtest/gtest.h>

#include <thread>

#include "job_fakes.h"
#include "migrate/orchestrator/job/batch_writer.h"
#include "migrate/orchestrator/job/parallel_copy.h"
#include "migrate/orchestrator/job/watermark.h"

namespace job = migrate::orchestrator::job;
using model::Collection;
using state::CursorMode;
using tw::testing::JobHarness;
using tw::testing::make_job;
using tw::testing::saved_cursor;

namespace {

void add_docs(JobHarness& h, uint32_t account, Collection c, uint32_t first, uint32_t last) {
  for (uint32_t id = first; id <= last; ++id) h.src->documents[{account, c}].insert(id);
}

std::vector<state::ReportRow> reports(JobHarness& h) {
  auto rows = h.state->report_rows({}).await_reply();
  if (!rows) throw std::runtime_error(rows.error().to_string());
  return *rows;
}

TEST(Watermark, CursorMovesOnlyOverTheUnbrokenPrefixOfFinishedBatches) {
  JobHarness h;
  auto ctx = h.context();
  auto j = make_job(*ctx, 7, 100);
  job::Ledger ledger{{10, false}, {20, false}, {30, false}};
  job::mark_done(ledger, 20);
  job::mark_done(ledger, 30);
  ASSERT_TRUE(job::advance_watermark(j, Collection::Email, ledger));
  EXPECT_EQ(saved_cursor(*h.state, 7, Collection::Email, CursorMode::Full), std::nullopt);
  job::mark_done(ledger, 10);
  ASSERT_TRUE(job::advance_watermark(j, Collection::Email, ledger));
  EXPECT_EQ(saved_cursor(*h.state, 7, Collection::Email, CursorMode::Full), 30);
  EXPECT_TRUE(ledger.empty());
}

TEST(WriterSlots, NeverWaitsOnTheSharedSemaphore) {
  rt::Semaphore slots(1);
  auto held = slots.try_acquire(1);
  ASSERT_TRUE(held);
  // No writer of the copy runs: it may start without a slot.
  auto first = job::try_writer_slot(slots, 0, 4);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->valid());
  // Every slot is held: wait for an own writer instead.
  EXPECT_FALSE(job::try_writer_slot(slots, 1, 4));
  held->release();
  auto second = job::try_writer_slot(slots, 1, 4);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->valid());
  // At the account's split limit no further slot is taken.
  EXPECT_FALSE(job::try_writer_slot(slots, 4, 4));
}

TEST(ParallelCopy, WritersFinishingOutOfOrderNeverMoveTheCursorPastAnUnfinishedBatch) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  settings.account_split = 3;
  settings.write_slots = 4;
  auto ctx = h.context(settings);
  add_docs(h, 1, Collection::Email, 1, 6);
  // The first batch (1, 2) finishes last; while it is held the full cursor
  // must stay unset.
  std::mutex m;
  std::condition_variable cv;
  bool release_first = false;
  std::atomic<int> others_done{0};
  std::vector<std::optional<int64_t>> seen_while_held;
  h.tgt->refuse = [&](const std::vector<uint32_t>& ids) -> std::optional<model::Error> {
    if (ids.front() == 1) {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release_first; });
    }
    return std::nullopt;
  };
  h.tgt->after_write = [&](const std::vector<uint32_t>& ids) {
    if (ids.front() != 1) {
      if (++others_done == 2) {
        std::lock_guard lock(m);
        release_first = true;
        cv.notify_all();
      }
    }
  };
  auto j = make_job(*ctx, 1, 10);
  ASSERT_TRUE(job::run_parallel_copy(j, Collection::Email, false, false, {}));
  EXPECT_EQ(saved_cursor(*h.state, 1, Collection::Email, CursorMode::Full), 6);
  auto ids = h.tgt->written_ids();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(ParallelCopy, ShutdownAtABatchBoundaryRecordsProgressAndAResumeFinishesWithoutGapsOrRepeats) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  auto ctx = h.context(settings);
  add_docs(h, 1, Collection::Mailbox, 1, 5);
  h.tgt->after_write = [&](const std::vector<uint32_t>& ids) {
    if (ids.back() == 2) h.shutdown.request();
  };
  auto j = make_job(*ctx, 1, 10);
  auto r = job::run_parallel_copy(j, Collection::Mailbox, false, false, {});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is_interrupted());
  EXPECT_EQ(saved_cursor(*h.state, 1, Collection::Mailbox, CursorMode::Full), 2);

  // The next run resumes after the saved cursor.
  JobHarness& again = h;
  again.tgt->after_write = nullptr;
  migrate::orchestrator::ShutdownFlag fresh;
  again.shutdown = fresh;
  auto ctx2 = again.context(settings);
  auto j2 = make_job(*ctx2, 1, 10);
  ASSERT_TRUE(job::load_cursors(j2));
  ASSERT_TRUE(job::run_parallel_copy(j2, Collection::Mailbox, false, false, {}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST(BatchWriter, BatchTooLargeHalvesDownToSingleObjectsAndReportsTheOneStillRefused) {
  JobHarness h;
  auto ctx = h.context();
  h.tgt->refuse = [](const std::vector<uint32_t>& ids) -> std::optional<model::Error> {
    if (ids.size() > 1 || ids[0] == 3) return model::Error(model::ErrorClass::BatchTooLarge, "too big");
    return std::nullopt;
  };
  auto batch = h.src->batch(Collection::Mailbox, {1, 2, 3, 4, 5});
  ASSERT_TRUE(job::write_batch(*ctx, 1, batch, job::WriteMode::MaybePresent, {}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1, 2, 4, 5}));
  auto rows = reports(h);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "too big");
  EXPECT_EQ(rows[0].category, "failed");
  EXPECT_EQ(rows[0].severity, model::Severity::Error);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::ObjectsWritten), 4u);
}

TEST(BatchWriter, TransientFailureIsRetriedThenGivenUpWithItsError) {
  JobHarness h;
  auto ctx = h.context();  // three attempts
  int calls = 0;
  h.tgt->refuse = [&](const std::vector<uint32_t>&) -> std::optional<model::Error> {
    ++calls;
    return model::Error(model::ErrorClass::Transient, "busy");
  };
  auto batch = h.src->batch(Collection::Mailbox, {1});
  auto r = job::write_batch(*ctx, 1, batch, job::WriteMode::MaybePresent, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "transient error: busy");
  EXPECT_EQ(calls, 3);

  calls = 0;
  h.tgt->refuse = [&](const std::vector<uint32_t>&) -> std::optional<model::Error> {
    if (++calls == 1) return model::Error(model::ErrorClass::Transient, "busy");
    return std::nullopt;
  };
  ASSERT_TRUE(job::write_batch(*ctx, 1, batch, job::WriteMode::MaybePresent, {}));
  EXPECT_EQ(calls, 2);
}

TEST(AccountTask, AccountWithoutRowIsCopiedInFullAndRecordedDone) {
  JobHarness h;
  auto ctx = h.context();
  add_docs(h, 4, Collection::Mailbox, 1, 3);
  add_docs(h, 4, Collection::Email, 10, 12);
  ASSERT_TRUE(job::copy_account(*ctx, {4, std::nullopt, 50, {}}, {}));
  auto ids = h.tgt->written_ids();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 10, 11, 12}));
  auto accounts = h.state->accounts().await_reply();
  ASSERT_TRUE(accounts);
  ASSERT_EQ(accounts->size(), 1u);
  EXPECT_EQ((*accounts)[0].phase, state::AccountPhase::Done);
  EXPECT_EQ((*accounts)[0].checkpoint, 50);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::AccountsFull), 1u);
  EXPECT_EQ(h.tgt->raise_calls, 1);
}

TEST(AccountTask, CheckpointCoveredByTheSourceIsCaughtUpNotCopiedAgain) {
  JobHarness h;
  auto ctx = h.context();
  add_docs(h, 4, Collection::Mailbox, 1, 3);
  ASSERT_TRUE(job::copy_account(*ctx, {4, std::nullopt, 50, {}}, {}));
  const auto written_first = h.tgt->written_ids().size();
  auto row = h.state->accounts().await_reply();
  ASSERT_TRUE(row);
  auto ctx2 = h.context();
  ASSERT_TRUE(job::copy_account(*ctx2, {4, (*row)[0], 60, {}}, {}));
  EXPECT_EQ(ctx2->stats.get(migrate::orchestrator::stats::Counter::AccountsDelta), 1u);
  EXPECT_EQ(ctx2->stats.get(migrate::orchestrator::stats::Counter::AccountsFull), 0u);
  EXPECT_TRUE(h.tgt->wiped.empty());
  EXPECT_EQ(h.tgt->written_ids().size(), written_first);
  EXPECT_EQ(saved_cursor(*h.state, 4, Collection::Mailbox, CursorMode::Checkpoint), 60);
}

TEST(AccountTask, CheckpointAboveTheSourceCounterGivesAWarningAWipeAndAFullCopy) {
  JobHarness h;
  auto ctx = h.context();
  add_docs(h, 4, Collection::Mailbox, 1, 2);
  ASSERT_TRUE(job::copy_account(*ctx, {4, std::nullopt, 50, {}}, {}));
  auto row = h.state->accounts().await_reply();
  ASSERT_TRUE(row);
  auto ctx2 = h.context();
  ASSERT_TRUE(job::copy_account(*ctx2, {4, (*row)[0], 40, {}}, {}));
  EXPECT_EQ(h.tgt->wiped, (std::vector<uint32_t>{4}));
  EXPECT_EQ(ctx2->stats.get(migrate::orchestrator::stats::Counter::AccountsWiped), 1u);
  EXPECT_EQ(ctx2->stats.get(migrate::orchestrator::stats::Counter::AccountsFull), 1u);
  auto rows = reports(h);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message, "source change counter 40 is below the checkpoint 50; copying the account again");
  EXPECT_EQ(rows[0].severity, model::Severity::Warning);
  EXPECT_EQ(saved_cursor(*h.state, 4, Collection::Mailbox, CursorMode::Checkpoint), 40);
}

TEST(AccountJob, ASavedCursorAboveItsCounterRestartsTheAccount) {
  JobHarness h;
  auto ctx = h.context();
  ASSERT_TRUE(h.state->save_cursor(4, 1, CursorMode::Checkpoint, 70).await_reply());
  auto j = make_job(*ctx, 4, 60);
  auto r = job::run_account_job({}, j, {});
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  auto rows = reports(h);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].message,
            "a saved checkpoint cursor (70) is above the source change counter 60; copying the account again");
}

TEST(AccountJob, AWipedAccountRestartsFromNothing) {
  JobHarness h;
  auto ctx = h.context();
  ASSERT_TRUE(h.state->save_cursor(4, 1, CursorMode::Full, 9).await_reply());
  ASSERT_TRUE(h.state->save_cursor(4, 1, CursorMode::Checkpoint, 5).await_reply());
  auto j = make_job(*ctx, 4, 60);
  ASSERT_TRUE(job::load_cursors(j));
  ASSERT_TRUE(job::reset_account(j));
  EXPECT_TRUE(j.cursors.empty());
  EXPECT_TRUE(tw::testing::saved_cursors(*h.state, 4).empty());
  // The full copy that follows starts from the first document.
  add_docs(h, 4, Collection::Mailbox, 1, 3);
  ASSERT_TRUE(job::copy_account_full(std::nullopt, j, {}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(Cursors, PendingNeverMovesBackAndLabelsCoverUnknownCollections) {
  JobHarness h;
  auto ctx = h.context();
  auto j = make_job(*ctx, 2, 10);
  ASSERT_TRUE(job::save_collection_checkpoint(j, 0, CursorMode::Pending, 8));
  ASSERT_TRUE(job::save_collection_checkpoint(j, 0, CursorMode::Pending, 5));
  EXPECT_EQ(saved_cursor(*h.state, 2, Collection::Email, CursorMode::Pending), 8);
  EXPECT_EQ(job::collection_label(14), "unknown");
  EXPECT_EQ(job::collection_label(12), "fileNode");
}

}  // namespace

namespace {

TEST(Cursors, OnlyCheckpointStartedAndLogCursorsAboveTheirCounterFailTheCheck) {
  struct Case {
    job::JobCursor cursor;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {{10, 3, CursorMode::Started}, std::nullopt},
      {{11, 3, CursorMode::Started},
       "a saved started cursor (11) is above the source change counter 10; copying the account again"},
      {{11, 14, CursorMode::Checkpoint}, std::nullopt},
      {{1, 9, CursorMode::Log}, "a saved log cursor (1) is above the source change counter 0; copying the account again"},
      {{8, 252, CursorMode::Log}, "a saved log cursor (8) is above the source change counter 7; copying the account again"},
      {{99, 10, CursorMode::Log}, std::nullopt},
      {{99, 9, CursorMode::Share}, std::nullopt},
      {{99, 0, CursorMode::Full}, std::nullopt},
      {{99, 0, CursorMode::Pending}, std::nullopt},
      {{99, 0, CursorMode::Finalized}, std::nullopt},
  };
  JobHarness h;
  auto ctx = h.context();
  for (const auto& c : cases) {
    auto j = make_job(*ctx, 1, 10);
    j.log_bounds[10] = 7;  // VanishedCalendar
    j.cursors = {c.cursor};
    EXPECT_EQ(job::find_cursor_above_counter(j), c.message) << c.cursor.last_id << " " << int(c.cursor.collection);
  }
}

}  // namespace
