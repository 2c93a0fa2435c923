#include "migrate/orchestrator/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "fakes.h"
#include "migrate/orchestrator/report_row.h"

namespace {

using namespace tw::testing;
using namespace std::chrono_literals;
using migrate::orchestrator::stats::Counter;

TEST(Context, WriteLimit) {
  using migrate::orchestrator::write_limit;
  EXPECT_EQ(write_limit(900s, 5'242'880), 900s);
  EXPECT_EQ(write_limit(900s, 2'000'000'000), 2000s);
  EXPECT_EQ(write_limit(1s, 999'999), 1s);
  EXPECT_EQ(migrate::orchestrator::write_timeout_error(1s).to_string(),
            "transient error: a target operation did not finish within 1.000 seconds: the target store is "
            "unresponsive or its connection pool is exhausted");
  EXPECT_EQ(migrate::orchestrator::write_timeout_error(900s).message().substr(0, 49),
            "a target operation did not finish within 900.000 ");
}

TEST(Context, WriteWithTimeoutAbandonsASlowOperation) {
  Harness h;
  auto settings = test_settings();
  settings.write_timeout = 30ms;
  auto ctx = h.context(settings);
  migrate::orchestrator::WriteAttempts attempts;
  auto fast = ctx->write_with_timeout<int>(attempts, 0, [] { return model::Result<int>(5); });
  ASSERT_TRUE(fast.has_value());
  EXPECT_EQ(*fast, 5);
  auto slow = ctx->write_with_timeout<int>(attempts, 0, [] {
    std::this_thread::sleep_for(200ms);
    return model::Result<int>(6);
  });
  ASSERT_FALSE(slow.has_value());
  EXPECT_EQ(slow.error().error_class(), model::ErrorClass::Transient);
  EXPECT_NE(slow.error().message().find("within 0.030 seconds"), std::string::npos);
}

// The next attempt of a caller starts only once its timed-out attempt has
// ended; another caller's write does not wait for it.
TEST(Context, AnAttemptStartsAfterTheCallersTimedOutAttemptEnded) {
  Harness h;
  auto settings = test_settings();
  // Long enough that the quick writes finish in time on a busy machine.
  settings.write_timeout = 200ms;
  auto ctx = h.context(settings);
  auto first_ended = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  // Ends the slow write however the test ends, before the context waits for it.
  struct ReleaseOnExit {
    std::shared_ptr<std::atomic<bool>> release;
    ~ReleaseOnExit() { release->store(true); }
  } release_on_exit{release};
  migrate::orchestrator::WriteAttempts mine;
  auto slow = ctx->write_with_timeout<void>(mine, 0, [first_ended, release] {
    while (!release->load()) std::this_thread::sleep_for(1ms);
    first_ended->store(true);
    return model::Result<void>();
  });
  ASSERT_FALSE(slow.has_value());

  migrate::orchestrator::WriteAttempts other;
  auto independent = ctx->write_with_timeout<bool>(other, 0, [first_ended] {
    return model::Result<bool>(first_ended->load());
  });
  ASSERT_TRUE(independent.has_value());
  EXPECT_FALSE(*independent);

  std::jthread releaser([release] {
    std::this_thread::sleep_for(50ms);
    release->store(true);
  });
  auto retried = ctx->write_with_timeout<bool>(mine, 0, [first_ended] {
    return model::Result<bool>(first_ended->load());
  });
  ASSERT_TRUE(retried.has_value());
  EXPECT_TRUE(*retried);
}

// Ending the run's context waits for a write still running on a helper
// thread: no write outlives its run.
TEST(Context, DestroyingTheContextJoinsTheWritesStillRunning) {
  Harness h;
  auto settings = test_settings();
  settings.write_timeout = 10ms;
  auto ctx = h.context(settings);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  // The write runs until released, so a busy machine cannot end it early.
  struct ReleaseOnExit {
    std::shared_ptr<std::atomic<bool>> release;
    ~ReleaseOnExit() { release->store(true); }
  } release_on_exit{release};
  migrate::orchestrator::WriteAttempts attempts;
  auto slow = ctx->write_with_timeout<void>(attempts, 0, [ended, release] {
    while (!release->load()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    ended->store(true);
    return model::Result<void>();
  });
  ASSERT_FALSE(slow.has_value());
  EXPECT_FALSE(ended->load());
  release->store(true);
  ctx.reset();
  EXPECT_TRUE(ended->load());
}

// A stop while waiting ends the wait; the attempt still counts as abandoned.
TEST(Context, AStopEndsTheWaitForAnAbandonedAttempt) {
  Harness h;
  auto settings = test_settings();
  settings.write_timeout = 10ms;
  auto ctx = h.context(settings);
  auto release = std::make_shared<std::atomic<bool>>(false);
  migrate::orchestrator::WriteAttempts attempts;
  ASSERT_FALSE(ctx->write_with_timeout<void>(attempts, 0, [release] {
                   while (!release->load()) std::this_thread::sleep_for(1ms);
                   return model::Result<void>();
                 }).has_value());
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  EXPECT_THROW(attempts.wait_for_abandoned(stop.get_token()), rt::Cancelled);
  release->store(true);
  attempts.wait_for_abandoned({});
}

TEST(Context, RecordReportsCountsInsertedRowsOnce) {
  Harness h;
  auto ctx = h.context();
  auto item = [](model::Severity s) {
    model::ReportItem i;
    i.message = "m";
    i.severity = s;
    i.category = model::ReportCategory::Dropped;
    i.object = model::ReportObject::document(model::Collection::Email, 7);
    return i;
  };
  ASSERT_TRUE(ctx->record_reports({item(model::Severity::Error), item(model::Severity::Warning)}, 3).has_value());
  EXPECT_EQ(ctx->stats.get(Counter::Issues), 2u);
  EXPECT_EQ(ctx->stats.get(Counter::Errors), 1u);
  ASSERT_TRUE(ctx->record_reports({item(model::Severity::Error)}, 3).has_value());
  EXPECT_EQ(ctx->stats.get(Counter::Issues), 2u);
  ASSERT_TRUE(ctx->record_reports({}, std::nullopt).has_value());
  EXPECT_EQ(ctx->stats.get(Counter::Issues), 2u);
  auto failed = ctx->count_failed_accounts();
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(*failed, 0u);
}

TEST(Context, RunSettingsFromTuning) {
  migrate::orchestrator::TuningSettings t;
  t.write_slots = 12;
  t.blob_concurrency = 20;
  t.max_ops_per_sec = 1000;
  t.write_timeout_secs = 0;
  t.retry_attempts = 4;
  t.retry_budget_secs = 60;
  migrate::orchestrator::RunSettings s;
  s.apply_tuning(t);
  EXPECT_EQ(s.write_slots, 12u);
  EXPECT_EQ(s.blob_concurrency, 20u);
  EXPECT_EQ(s.max_ops_per_sec, 1000u);
  EXPECT_EQ(s.write_timeout, 1s);
  EXPECT_EQ(s.retry.max_attempts, 4u);
  EXPECT_EQ(s.retry.budget, 60s);
  EXPECT_EQ(s.retry.base_delay, 100ms);
}

TEST(Context, ReportRowFromItem) {
  model::ReportItem blob;
  blob.message = "gone";
  model::BlobHash hash{};
  hash[0] = 0xab;
  blob.object = model::ReportObject::blob(hash);
  auto row = migrate::report_row_from_item(blob, 4, 9);
  EXPECT_EQ(row.object, "blob");
  EXPECT_FALSE(row.object_id.has_value());
  EXPECT_EQ(row.message, "ab" + std::string(62, '0') + ": gone");
  EXPECT_EQ(row.account_id, 9u);
  EXPECT_EQ(row.run_id, 4);

  model::ReportItem doc;
  doc.object = model::ReportObject::document(model::Collection::CalendarEvent, 7);
  doc.category = model::ReportCategory::Clamped;
  auto doc_row = migrate::report_row_from_item(doc, 1, std::nullopt);
  EXPECT_EQ(doc_row.object, "calendarEvent");
  EXPECT_EQ(doc_row.object_id, 7);
  EXPECT_EQ(doc_row.category, "clamped");

  model::ReportItem named;
  named.object = model::ReportObject::named("SpamTag", std::nullopt);
  auto named_row = migrate::report_row_from_item(named, 1, std::nullopt);
  EXPECT_EQ(named_row.object, "SpamTag");
  EXPECT_FALSE(named_row.object_id.has_value());
}

}  // namespace
