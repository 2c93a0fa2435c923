#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "job_fakes.h"
#include "migrate/orchestrator/job/batch_writer.h"
#include "migrate/orchestrator/job/parallel_copy.h"

namespace job = migrate::orchestrator::job;
using migrate::orchestrator::stats::Counter;
using model::Collection;
using state::CursorMode;
using tw::testing::JobHarness;
using tw::testing::make_job;
using tw::testing::saved_cursor;

namespace {

TEST(BlobPhase, ObjectsSharingAMissingBlobLeaveTheBatchAndOnlyThoseStillInTheSourceAreReported) {
  JobHarness h;
  auto ctx = h.context();
  h.src->blobs[tw::testing::hash_of(1)] = {1, 2, 3};
  for (uint32_t id : {1u, 2u, 3u}) h.src->documents[{5, Collection::Email}].insert(id);
  h.src->blob_of = {{1, tw::testing::hash_of(1)}, {2, tw::testing::hash_of(9)}, {3, tw::testing::hash_of(9)},
                    {4, tw::testing::hash_of(9)}};
  // Object 4 was deleted from the source meanwhile.
  ASSERT_TRUE(job::write_batch(*ctx, 5, h.src->batch(Collection::Email, {1, 2, 3, 4}), job::WriteMode::New, {}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(h.tgt->blobs.count(tw::testing::hash_of(1)), 1u);
  EXPECT_EQ(ctx->stats.get(Counter::ObjectsSkipped), 3u);
  EXPECT_EQ(ctx->stats.get(Counter::EmailsWritten), 1u);
  auto rows = h.state->report_rows({}).await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  for (const auto& row : *rows) {
    EXPECT_EQ(row.message, "a blob referenced by this object is missing in the source; the object was not copied");
    EXPECT_EQ(row.category, "skipped");
  }
}

// An object whose blob went missing because the object itself changed in
// the source while it was in flight is reported as changed (a warning), not
// as an object with a missing blob.
TEST(BlobPhase, AnObjectThatChangedInFlightIsReportedAsChanged) {
  JobHarness h;
  auto ctx = h.context();
  h.src->blobs[tw::testing::hash_of(1)] = {1, 2, 3};
  for (uint32_t id : {2u, 3u}) h.src->documents[{5, Collection::Email}].insert(id);
  h.src->blob_of = {{2, tw::testing::hash_of(9)}, {3, tw::testing::hash_of(9)}};
  auto in_flight = h.src->batch(Collection::Email, {2, 3});
  h.src->blob_of[2] = tw::testing::hash_of(1);  // object 2 now refers to another blob
  ASSERT_TRUE(job::write_batch(*ctx, 5, std::move(in_flight), job::WriteMode::New, {}));
  EXPECT_TRUE(h.tgt->written_ids().empty());
  auto rows = h.state->report_rows({}).await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  std::map<int64_t, std::pair<std::string, std::string>> by_object;
  for (const auto& row : *rows) by_object[row.object_id.value_or(-1)] = {row.category, row.message};
  ASSERT_EQ(by_object.size(), 2u);
  const auto& changed = by_object[2];
  const auto& missing = by_object[3];
  EXPECT_EQ(changed, (std::pair<std::string, std::string>{
                         "changed", "the object changed in the source while it was copied; the next run copies it "
                                    "as it is then"}));
  EXPECT_EQ(missing, (std::pair<std::string, std::string>{
                         "skipped", "a blob referenced by this object is missing in the source; the object was not "
                                    "copied"}));
}

TEST(BatchWriter, AFailedNewBatchSplitsOffWhatTheTargetAlreadyHolds) {
  JobHarness h;
  auto ctx = h.context();
  int calls = 0;
  // The first attempt stores object 1 and then fails transiently.
  h.tgt->refuse = [&](const std::vector<uint32_t>& ids) -> std::optional<model::Error> {
    if (++calls == 1) {
      std::lock_guard lock(h.tgt->mutex);
      h.tgt->present[{5, Collection::Mailbox}].insert(ids.front());
      return model::Error(model::ErrorClass::Transient, "lost connection");
    }
    return std::nullopt;
  };
  ASSERT_TRUE(job::write_batch(*ctx, 5, h.src->batch(Collection::Mailbox, {1, 2}), job::WriteMode::New, {}));
  ASSERT_EQ(h.tgt->writes.size(), 2u);
  EXPECT_EQ(h.tgt->writes[0], (std::pair<std::vector<uint32_t>, uint8_t>{{2}, 0}));
  EXPECT_EQ(h.tgt->writes[1], (std::pair<std::vector<uint32_t>, uint8_t>{{1}, 1}));
}

// A target whose first write is slow and whose presence check notes
// whether a write was still running.
class SlowFirstWrite : public tw::testing::JobTarget {
 public:
  std::atomic<int> writing{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> calls{0};

  model::Result<std::vector<model::ReportItem>> write_objects(uint32_t account, const model::ObjectBatch& batch,
                                                              const model::KeptBlobs& kept, uint8_t mode) override {
    if (writing.fetch_add(1) > 0) overlapped = true;
    if (++calls == 1) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto r = JobTarget::write_objects(account, batch, kept, mode);
    --writing;
    return r;
  }
  model::Result<std::vector<uint32_t>> present_ids(uint32_t account, model::Collection c,
                                                   const std::vector<uint32_t>& ids) override {
    if (writing.load() > 0) overlapped = true;
    return JobTarget::present_ids(account, c, ids);
  }
};

// The first write runs past its time limit and then stores the batch: the
// retry waits for it, finds both objects present and writes them again as
// present objects, never beside the abandoned write.
TEST(BatchWriter, TheRetryOfATimedOutWriteWaitsForItBeforeCheckingWhatIsPresent) {
  JobHarness h;
  auto slow = std::make_shared<SlowFirstWrite>();
  h.tgt = slow;
  h.target = slow;
  auto settings = tw::testing::test_settings();
  settings.write_timeout = std::chrono::milliseconds(30);
  auto ctx = h.context(settings);
  ASSERT_TRUE(job::write_batch(*ctx, 5, h.src->batch(Collection::Mailbox, {1, 2}), job::WriteMode::New, {}));
  EXPECT_FALSE(slow->overlapped.load());
  ASSERT_EQ(slow->writes.size(), 2u);
  EXPECT_EQ(slow->writes[0], (std::pair<std::vector<uint32_t>, uint8_t>{{1, 2}, 0}));
  EXPECT_EQ(slow->writes[1], (std::pair<std::vector<uint32_t>, uint8_t>{{1, 2}, 1}));
}

TEST(ParallelCopy, AShutdownLetsTheBatchesInFlightFinishAndRecordsThem) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 1;
  settings.account_split = 2;
  settings.write_slots = 4;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 8; ++id) h.src->documents[{5, Collection::Email}].insert(id);
  h.tgt->after_write = [&](const std::vector<uint32_t>& ids) {
    if (ids.front() == 3) h.shutdown.request();
  };
  auto j = make_job(*ctx, 5, 10);
  auto r = job::run_parallel_copy(j, Collection::Email, false, false, {});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is_interrupted());
  auto written = h.tgt->written_ids();
  std::sort(written.begin(), written.end());
  // Every dispatched batch was written and the cursor covers them all.
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(saved_cursor(*h.state, 5, Collection::Email, CursorMode::Full), written.back());
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], i + 1);
}

TEST(AccountTask, AnInterruptedFullCopyResumesTowardItsTargetWithoutLosingOrRepeatingObjects) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 3; ++id) h.src->documents[{6, Collection::Mailbox}].insert(id);
  for (uint32_t id = 1; id <= 5; ++id) h.src->documents[{6, Collection::Email}].insert(id);
  // The two mailbox batches come first; the stop is asked for after the first
  // e-mail batch, whichever of the parallel batches that is (the callback runs
  // outside the target's lock, so it counts the writes itself).
  std::atomic<int> writes_seen{0};
  h.tgt->after_write = [&](const std::vector<uint32_t>&) {
    if (++writes_seen == 3) h.shutdown.request();
  };
  auto first = job::copy_account(*ctx, {6, std::nullopt, 30, {}}, {});
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().is_interrupted());
  auto rows = h.state->accounts().await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].phase, state::AccountPhase::Full);
  EXPECT_EQ((*rows)[0].full_target, 30);

  h.tgt->after_write = nullptr;
  h.shutdown = migrate::orchestrator::ShutdownFlag();
  auto ctx2 = h.context(settings);
  // The source moved on meanwhile; the resumed copy keeps its target.
  ASSERT_TRUE(job::copy_account(*ctx2, {6, (*rows)[0], 35, {}}, {}));
  // E-mail batches are written in parallel, so their order may differ from
  // run to run; what counts is that every object was written exactly once.
  std::vector<uint32_t> mailboxes, emails;
  for (std::size_t i = 0; i < h.tgt->writes.size(); ++i) {
    auto& into = h.tgt->write_collections[i] == Collection::Mailbox ? mailboxes : emails;
    for (uint32_t id : h.tgt->writes[i].first) into.push_back(id);
  }
  std::sort(mailboxes.begin(), mailboxes.end());
  std::sort(emails.begin(), emails.end());
  EXPECT_EQ(mailboxes, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(emails, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  auto done = h.state->accounts().await_reply();
  ASSERT_TRUE(done);
  EXPECT_EQ((*done)[0].phase, state::AccountPhase::Done);
}

}  // namespace

namespace {

TEST(FileNodes, FoldersAreWrittenParentFirstBeforeThePipelineCopiesTheFiles) {
  JobHarness h;
  auto ctx = h.context();
  for (uint32_t id = 1; id <= 5; ++id) h.src->documents[{5, Collection::FileNode}].insert(id);
  // Folder 1 lies in folder 4, folder 4 in folder 2; 3 and 5 are files.
  h.src->folders = {1, 2, 4};
  h.src->parent_of = {{1, 4}, {4, 2}, {3, 1}, {5, 2}};
  auto j = make_job(*ctx, 5, 10);
  ASSERT_TRUE(job::copy_collection_full(10, j, Collection::FileNode, false, {}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{2, 4, 1, 3, 5}));
  EXPECT_EQ(saved_cursor(*h.state, 5, Collection::FileNode, CursorMode::Checkpoint), 10);
}

TEST(ScanPositions, RoundTripAsFourBytesBigEndian) {
  EXPECT_EQ(job::scan_position(0x01020304), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(job::scan_position_id({1, 2, 3, 4}), 0x01020304u);
  EXPECT_EQ(job::scan_position_id({1, 2, 3}), std::nullopt);
}

}  // namespace

namespace {

// Runs a parallel e-mail copy of 8 single-object batches and answers the
// largest number of writes that ran at once.
int max_concurrent_writes(uint64_t account_split, bool hold_every_slot) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 1;
  settings.account_split = account_split;
  settings.write_slots = 4;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 8; ++id) h.src->documents[{5, Collection::Email}].insert(id);
  std::optional<rt::Permit> held;
  if (hold_every_slot) held = std::move(*ctx->write_slots->try_acquire(4));
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  h.tgt->refuse = [&](const std::vector<uint32_t>&) -> std::optional<model::Error> {
    const int now = ++running;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --running;
    return std::nullopt;
  };
  auto j = make_job(*ctx, 5, 10);
  EXPECT_TRUE(job::run_parallel_copy(j, Collection::Email, false, false, {}));
  EXPECT_EQ(h.tgt->written_ids().size(), 8u);
  EXPECT_EQ(saved_cursor(*h.state, 5, Collection::Email, CursorMode::Full), 8);
  return most.load();
}

TEST(AccountSplit, OneAccountRunsAtMostTheSplitNumberOfWriters) {
  EXPECT_LE(max_concurrent_writes(2, false), 2);
  EXPECT_GE(max_concurrent_writes(3, false), 2);
}

TEST(AccountSplit, WithEveryWriteSlotHeldTheCopyGoesOnWithItsOwnWriterAlone) {
  EXPECT_EQ(max_concurrent_writes(4, true), 1);
}

TEST(CatchUp, AWriterErrorEndsTheEmailPathWithThatError) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 1;
  settings.account_split = 2;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 6; ++id) h.src->documents[{5, Collection::Email}].insert(id);
  h.src->changes[{5, Collection::Email}] = model::CollectionChanges{{1, 2, 3, 4, 5, 6}, {}, {}};
  h.tgt->refuse = [](const std::vector<uint32_t>& ids) -> std::optional<model::Error> {
    if (ids.front() == 2) return model::Error(model::ErrorClass::Fatal, "disk full");
    return std::nullopt;
  };
  auto j = make_job(*ctx, 5, 10);
  auto r = job::copy_collection(1, j, Collection::Email);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "fatal error: disk full");
  EXPECT_EQ(ctx->write_slots->available_permits(), 4u);
}

}  // namespace

namespace {

TEST(ParallelCopy, AResumeAfterAStopInsideABatchRewritesWhatThatBatchStoredAndLosesNothing) {
  // An earlier run saved `pending` 4 before writing the batch (3, 4), stored
  // object 3 of it and stopped before its `full` cursor moved past 2.
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 6; ++id) h.src->documents[{5, Collection::Mailbox}].insert(id);
  for (uint32_t id : {1u, 2u, 3u}) h.tgt->present[{5, Collection::Mailbox}].insert(id);
  auto j = make_job(*ctx, 5, 10);
  ASSERT_TRUE(job::save_collection_checkpoint(j, 1, CursorMode::Full, 2));
  ASSERT_TRUE(job::save_collection_checkpoint(j, 1, CursorMode::Pending, 4));

  ASSERT_TRUE(job::run_parallel_copy(j, Collection::Mailbox, false, false, {}));
  using Write = std::pair<std::vector<uint32_t>, uint8_t>;
  // Object 3 is written over the stored one; 4 to 6 are new.
  EXPECT_EQ(h.tgt->writes, (std::vector<Write>{{{3}, 1}, {{4}, 0}, {{5, 6}, 0}}));
  EXPECT_EQ(saved_cursor(*h.state, 5, Collection::Mailbox, CursorMode::Full), 6);
  EXPECT_EQ(saved_cursor(*h.state, 5, Collection::Mailbox, CursorMode::Pending), 6);
}

TEST(ParallelCopy, RecordsThatTheScanCouldNotDecodeAreReportedAndTheCopyGoesOn) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 5; ++id) h.src->documents[{5, Collection::Identity}].insert(id);
  h.src->undecodable = {3, 4};
  auto j = make_job(*ctx, 5, 10);
  ASSERT_TRUE(job::run_parallel_copy(j, Collection::Identity, false, false, {}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1, 2, 5}));
  EXPECT_EQ(saved_cursor(*h.state, 5, Collection::Identity, CursorMode::Full), 5);
  auto rows = h.state->report_rows({}).await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  for (const auto& row : *rows) {
    EXPECT_EQ(row.message, "cannot read the v0.16 object: broken");
    EXPECT_EQ(row.account_id, 5);
  }
}

}  // namespace
