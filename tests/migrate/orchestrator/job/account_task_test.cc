#include <gtest/gtest.h>

#include "job_fakes.h"

namespace job = migrate::orchestrator::job;
using migrate::orchestrator::stats::Counter;
using model::Collection;
using tw::testing::JobHarness;

namespace {

state::AccountRow done_row(uint32_t account, int64_t checkpoint) {
  state::AccountRow row;
  row.account_id = account;
  row.phase = state::AccountPhase::Done;
  row.checkpoint = checkpoint;
  row.synced = 0x1FE;
  return row;
}

TEST(AccountTask, AnUnchangedAccountOnlyRefreshesWhatTheChangeLogDoesNotTrack) {
  JobHarness h;
  auto ctx = h.context();
  h.src->documents[{2, Collection::Mailbox}] = {1};
  ASSERT_TRUE(job::copy_account(*ctx, {2, done_row(2, 40), 40, {}}, {}));
  EXPECT_EQ(ctx->stats.get(Counter::AccountsUnchanged), 1u);
  EXPECT_TRUE(h.tgt->writes.empty());
  EXPECT_EQ(h.tgt->raise_calls, 1);

  // Failed objects to copy again make it a catch-up instead.
  for (uint8_t c = 0; c < 14; ++c)
    ASSERT_TRUE(h.state->save_cursor(2, c, state::CursorMode::Checkpoint, 40).await_reply());
  auto ctx2 = h.context();
  ASSERT_TRUE(job::copy_account(*ctx2, {2, done_row(2, 40), 40, {{2, Collection::Mailbox, 1}}}, {}));
  EXPECT_EQ(ctx2->stats.get(Counter::AccountsDelta), 1u);
  ASSERT_EQ(h.tgt->writes.size(), 1u);
  EXPECT_EQ(h.tgt->writes[0], (std::pair<std::vector<uint32_t>, uint8_t>{{1}, 2}));
}

TEST(AccountTask, AnAccountErrorPutsTheAccountInErrorAndTheRunGoesOn) {
  JobHarness h;
  auto ctx = h.context();
  h.src->documents[{2, Collection::Mailbox}] = {1};
  h.tgt->refuse = [](const std::vector<uint32_t>&) -> std::optional<model::Error> {
    return model::Error(model::ErrorClass::Account, "mailbox refused");
  };
  ASSERT_TRUE(job::run_account(*ctx, {2, std::nullopt, 40, {}}, {}));
  auto rows = h.state->accounts().await_reply();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].phase, state::AccountPhase::Error);
  EXPECT_EQ(ctx->stats.get(Counter::AccountsFailed), 1u);

  // A fatal error ends the run.
  h.tgt->refuse = [](const std::vector<uint32_t>&) -> std::optional<model::Error> {
    return model::Error(model::ErrorClass::Fatal, "store gone");
  };
  auto ctx2 = h.context();
  auto r = job::run_account(*ctx2, {2, std::nullopt, 40, {}}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "fatal error: store gone");
}

TEST(AccountTask, AShutdownBeforeTheStartTouchesNothing) {
  JobHarness h;
  auto ctx = h.context();
  h.shutdown.request();
  auto r = job::copy_account(*ctx, {2, std::nullopt, 40, {}}, {});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is_interrupted());
  auto rows = h.state->accounts().await_reply();
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty());
}

}  // namespace
