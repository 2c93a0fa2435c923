#include <gtest/gtest.h>

#include "job_fakes.h"

namespace job = migrate::orchestrator::job;
using state::CursorMode;
using tw::testing::JobHarness;
using tw::testing::make_job;

namespace {

constexpr auto kShare = static_cast<model::Collection>(9);

TEST(ShareNotifications, CopiedPageByPageAfterTheCursorAndPrunedOutsideIncrementalRuns) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  settings.batch_ops = 2;
  settings.mode = state::RunMode::Final;
  auto ctx = h.context(settings);
  h.src->shares = {{3, {}}, {5, {1}}, {9, {2, 2}}, {12, {3}}};
  h.tgt->share_rows = {{1, {7}}, {3, {}}};  // 1 no longer exists in the source
  auto j = make_job(*ctx, 2, 20);
  j.cursors.push_back({3, 9, CursorMode::Share});
  ASSERT_TRUE(job::apply_share_notifications(j));
  EXPECT_EQ(h.tgt->share_writes, 2);
  EXPECT_EQ(h.tgt->share_rows, (std::map<uint64_t, std::vector<uint8_t>>{{3, {}}, {5, {1}}, {9, {2, 2}}, {12, {3}}}));
  EXPECT_EQ(tw::testing::saved_cursor(*h.state, 2, kShare, CursorMode::Share), 12);
  EXPECT_EQ(ctx->stats.get(migrate::orchestrator::stats::Counter::LogRows), 3u);
}

TEST(ShareNotifications, IncrementalRunsDoNotPruneAndRunsWithoutPrincipalsSkipTheStep) {
  JobHarness h;
  auto settings = tw::testing::test_settings();
  auto ctx = h.context(settings);
  h.tgt->share_rows = {{1, {7}}};
  auto j = make_job(*ctx, 2, 20);
  ASSERT_TRUE(job::apply_share_notifications(j));
  EXPECT_EQ(h.tgt->share_rows.size(), 1u);

  settings.mode = state::RunMode::Final;
  settings.categories &= ~model::Category(model::Category::Principals).bit();
  auto ctx2 = h.context(settings);
  auto j2 = make_job(*ctx2, 2, 20);
  ASSERT_TRUE(job::apply_share_notifications(j2));
  EXPECT_EQ(h.tgt->share_rows.size(), 1u);
}

TEST(ShareNotifications, ASourceThatDoesNotAdvanceIsAnAccountError) {
  JobHarness h;
  // The source ignores the cursor and answers row 4 again.
  struct Stuck : tw::testing::JobSource {
    model::Result<std::vector<model::ShareNotificationRow>> share_notifications(uint32_t, std::optional<uint64_t>,
                                                                               uint32_t) override {
      return std::vector<model::ShareNotificationRow>{{4, {}}};
    }
  };
  auto stuck = std::make_shared<Stuck>();
  h.source = stuck;
  auto ctx2 = h.context();
  auto j = make_job(*ctx2, 2, 20);
  auto r = job::apply_share_notifications(j);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "account error: source share notifications did not advance past Some(4)");
}

}  // namespace
