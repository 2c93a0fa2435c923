#include <gtest/gtest.h>

#include "job_fakes.h"

namespace job = migrate::orchestrator::job;
using model::Collection;
using model::LogKind;
using state::CursorMode;
using tw::testing::JobHarness;
using tw::testing::make_job;
using tw::testing::saved_cursor;

namespace {

model::LogRow row(uint64_t id, LogKind kind, std::vector<uint64_t> inserted = {}) {
  model::LogRow r;
  r.change_id = id;
  r.kind = kind;
  r.changes.inserted = std::move(inserted);
  return r;
}

TEST(Replay, CopiesTheLogPageByPageReportsARowRefusedAloneAndRecordsTheAccountDone) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  auto ctx = h.context(settings);
  h.src->logs[{9, LogKind::Email}] = {row(3, LogKind::Email), row(5, LogKind::Email), row(8, LogKind::Email)};
  h.tgt->refuse_rows = {5};
  auto j = make_job(*ctx, 9, 10);
  ASSERT_TRUE(job::replay_changelog(j));
  EXPECT_EQ(h.tgt->applied[LogKind::Email], (std::vector<uint64_t>{3, 8}));
  EXPECT_EQ(saved_cursor(*h.state, 9, Collection::Email, CursorMode::Log), 10);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::LogRows), 2u);
  auto rows = h.state->report_rows({}).await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].message, "changelog row Email/5: row too big");
  ASSERT_TRUE((*rows)[0].explains);
  EXPECT_EQ((*rows)[0].explains->to_text(), "logRow:0:5");
  EXPECT_EQ((*rows)[0].object, std::nullopt);
  auto accounts = h.state->accounts().await_reply();
  ASSERT_TRUE(accounts);
  EXPECT_EQ((*accounts)[0].phase, state::AccountPhase::Done);
  EXPECT_EQ((*accounts)[0].checkpoint, 10);
  // Only the account categories are kept as synced.
  EXPECT_EQ((*accounts)[0].synced, 0x1FEu);
}

TEST(Replay, ARowTheSourceReadInPartIsCopiedAndReportedAsAWarning) {
  JobHarness h;
  auto ctx = h.context();
  model::LogRow cut;
  cut.change_id = 7;
  cut.kind = LogKind::VanishedEmail;
  cut.changes.deleted = {(uint64_t{5} << 32) | 1, (uint64_t{5} << 32) | 2};
  cut.unread_bytes = 2;
  h.src->logs[{9, LogKind::VanishedEmail}] = {row(6, LogKind::VanishedEmail), cut};
  auto j = make_job(*ctx, 9, 10);
  ASSERT_TRUE(job::replay_changelog(j));
  EXPECT_EQ(h.tgt->applied[LogKind::VanishedEmail], (std::vector<uint64_t>{6, 7}));
  auto rows = h.state->report_rows({}).await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].message,
            "changelog row VanishedEmail/7 of account 9: the stored value ends inside a group's first number; "
            "the 2 pairs before it are copied, the last 2 bytes are ignored");
  EXPECT_EQ((*rows)[0].account_id, 9u);
  EXPECT_EQ((*rows)[0].severity, state::Severity::Warning);
  EXPECT_EQ((*rows)[0].category, "truncated");
  ASSERT_TRUE((*rows)[0].explains);
  EXPECT_EQ((*rows)[0].explains->to_text(), "logRow:251:7");
}

TEST(Replay, ARowOutsideTheAskedRangeIsAnAccountError) {
  JobHarness h;
  auto ctx = h.context();
  h.src->logs[{9, LogKind::Identity}] = {row(25, LogKind::Identity)};
  h.src->ignore_bound = true;
  auto j = make_job(*ctx, 9, 10);
  j.log_bounds.fill(0);
  j.log_bounds[5] = 20;
  auto r = job::replay_changelog(j);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(),
            "account error: source changelog for Identity returned change id 25 outside (0, 20]");
}

TEST(FixCounters, HandsTheSourceCountersToTheTarget) {
  JobHarness h;
  auto ctx = h.context();
  h.src->account_counter_values.change_counter = 77;
  h.src->account_counter_values.collection_counters[0] = 5;
  auto j = make_job(*ctx, 3, 10);
  ASSERT_TRUE(job::fix_counters(j));
  ASSERT_EQ(h.tgt->raised.size(), 1u);
  EXPECT_EQ(h.tgt->raised[0], h.src->account_counter_values);

  h.src->fail = [](std::string_view op) -> std::optional<model::Error> {
    if (op == "account_counters") return model::Error(model::ErrorClass::Account, "gone");
    return std::nullopt;
  };
  auto r = job::fix_counters(j);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "account error: gone");
  EXPECT_EQ(h.tgt->raised.size(), 1u);
}

TEST(FixCounters, ADoneAccountNeverLowersATargetCounter) {
  JobHarness h;
  auto ctx = h.context();
  h.tgt->held_counters.change_counter = 90;
  h.tgt->held_counters.collection_counters[0] = 40;
  h.tgt->held_counters.collection_counters[1] = 3;
  h.src->account_counter_values.change_counter = 77;
  h.src->account_counter_values.collection_counters[0] = 5;
  h.src->account_counter_values.collection_counters[1] = 9;
  auto j = make_job(*ctx, 3, 77);
  ASSERT_TRUE(job::replay_changelog(j));
  // Counters reach the target only through raise_counters, whole.
  ASSERT_EQ(h.tgt->raised.size(), 1u);
  EXPECT_EQ(h.tgt->raised[0], h.src->account_counter_values);
  EXPECT_EQ(h.tgt->held_counters.change_counter, 90u);
  EXPECT_EQ(h.tgt->held_counters.collection_counters[0], 40u);
  EXPECT_EQ(h.tgt->held_counters.collection_counters[1], 9u);
}

TEST(CatchUp, DeletesRemovedObjectsThenWritesInsertedAndUpdatedOnes) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 1;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 4; ++id) h.src->documents[{9, Collection::Identity}].insert(id);
  h.src->changes[{9, Collection::Identity}] = model::CollectionChanges{{3}, {4, 3}, {1, 2}};
  auto j = make_job(*ctx, 9, 10);
  auto r = job::copy_collection(5, j, Collection::Identity);
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_EQ(h.tgt->deletes, (std::vector<std::vector<uint32_t>>{{1}, {2}}));
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::ObjectsDeleted), 2u);
  ASSERT_EQ(h.tgt->writes.size(), 2u);
  EXPECT_EQ(h.tgt->writes[0], (std::pair<std::vector<uint32_t>, uint8_t>{{3}, 1}));
  EXPECT_EQ(h.tgt->writes[1], (std::pair<std::vector<uint32_t>, uint8_t>{{4}, 2}));
}

TEST(CatchUp, EmailsGoThroughWriterTasksOfTheAccount) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  settings.account_split = 3;
  auto ctx = h.context(settings);
  for (uint32_t id = 1; id <= 9; ++id) h.src->documents[{9, Collection::Email}].insert(id);
  h.src->changes[{9, Collection::Email}] = model::CollectionChanges{{1, 2, 3, 4, 5}, {6, 7, 8, 9}, {}};
  auto j = make_job(*ctx, 9, 10);
  auto r = job::copy_collection(5, j, Collection::Email);
  ASSERT_TRUE(r);
  auto ids = h.tgt->written_ids();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::EmailsWritten), 9u);
  // Every write slot is back.
  EXPECT_EQ(ctx->write_slots->available_permits(), 4u);
}

TEST(CatchUp, AChangeLogNoLongerReachingTheCheckpointCopiesTheAccountAgain) {
  JobHarness h;
  auto ctx = h.context();
  tw::testing::LogCapture logs;
  h.src->documents[{9, Collection::Mailbox}] = {1, 2};
  ASSERT_TRUE(h.state->set_account_phase({9, state::AccountChange::Synced{0x1FE, 5}}).await_reply());
  ASSERT_TRUE(h.state->save_cursor(9, 1, CursorMode::Checkpoint, 5).await_reply());
  h.src->changes[{9, Collection::Mailbox}] = std::nullopt;
  auto j = make_job(*ctx, 9, 10);
  auto r = job::run_account_job({}, j, {});
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_EQ(logs.with_message("changelog truncated past the checkpoint; copying the account again").size(), 1u);
  EXPECT_EQ(h.tgt->wiped, (std::vector<uint32_t>{9}));
  EXPECT_EQ(h.tgt->written_ids(), (std::vector<uint32_t>{1, 2}));
  auto rows = h.state->report_rows({}).await_reply();
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty());
}

TEST(FailedObjects, AreReadAgainInChunksOfTheBatchLimitPerCollectionRun) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 1000;
  auto ctx = h.context(settings);
  std::vector<state::FailedObject> failed;
  for (uint32_t id = 1; id <= 2500; ++id) failed.push_back({9, Collection::Email, id});
  failed.push_back({9, Collection::Mailbox, 1});
  failed.push_back({9, Collection::Email, 2501});
  for (uint32_t id = 1; id <= 2501; id += 2) h.src->documents[{9, Collection::Email}].insert(id);
  // Every collection already at its checkpoint: only the failed objects move.
  ASSERT_TRUE(h.state->set_account_phase({9, state::AccountChange::Synced{0x1FE, 10}}).await_reply());
  for (uint8_t c = 0; c < 14; ++c) ASSERT_TRUE(h.state->save_cursor(9, c, CursorMode::Checkpoint, 10).await_reply());
  auto j = make_job(*ctx, 9, 10);
  auto r = job::run_account_job(failed, j, {});
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_EQ(h.src->read_sizes, (std::vector<std::size_t>{1000, 1000, 500, 1, 1}));
  EXPECT_EQ(h.tgt->written_ids().size(), 1251u);
  for (const auto& w : h.tgt->writes) EXPECT_EQ(w.second, 2);
}

}  // namespace
