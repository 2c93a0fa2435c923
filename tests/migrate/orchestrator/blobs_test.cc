#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "fakes.h"
#include "migrate/orchestrator/blobs.h"

namespace {

using namespace tw::testing;
using migrate::orchestrator::blobs::BlobOutcome;
using migrate::orchestrator::blobs::BlobRef;
using migrate::orchestrator::blobs::copy_blobs;
using migrate::orchestrator::blobs::memory_units;
using migrate::orchestrator::stats::Counter;

TEST(BlobLimits, MemoryUnits) {
  EXPECT_EQ(memory_units(0, 16384), 1u);
  EXPECT_EQ(memory_units(1, 16384), 1u);
  EXPECT_EQ(memory_units(1025, 16384), 2u);
  EXPECT_EQ(memory_units(uint64_t{1} << 40, 16384), 16384u);
}

TEST(BlobLimits, ConcurrencyGivesSlotsAndBudget) {
  using migrate::orchestrator::blobs::BlobCopyLimits;
  for (uint64_t c : {0u, 1u}) {
    auto l = BlobCopyLimits::create(c);
    EXPECT_EQ(l.copy_slots->available_permits(), 1u);
    EXPECT_EQ(l.memory_budget, 16384u);
  }
  auto big = BlobCopyLimits::create(40);
  EXPECT_EQ(big.copy_slots->available_permits(), 40u);
  EXPECT_EQ(big.memory_budget, 262144u);
  EXPECT_EQ(big.memory->available_permits(), 262144u);
}

TEST(BlobLimits, SecondClaimWaitsForTheFirstOutcome) {
  auto registry = migrate::orchestrator::blobs::InFlightBlobs::create();
  auto first = registry->claim(hash_of(1));
  auto second = registry->claim(hash_of(1));
  ASSERT_EQ(first.index(), 0u);
  ASSERT_EQ(second.index(), 1u);
  std::get<0>(first).finish(BlobOutcome::Stored);
  EXPECT_EQ(migrate::orchestrator::blobs::wait_outcome(std::get<1>(second), {}), BlobOutcome::Stored);
  EXPECT_FALSE(registry->contains(hash_of(1)));
}

TEST(BlobLimits, DroppedClaimLeavesWaitersWithoutOutcome) {
  auto registry = migrate::orchestrator::blobs::InFlightBlobs::create();
  auto reader = [&] {
    auto first = registry->claim(hash_of(2));
    auto second = registry->claim(hash_of(2));
    return std::move(std::get<1>(second));
  }();
  EXPECT_EQ(migrate::orchestrator::blobs::wait_outcome(reader, {}), BlobOutcome::None);
  EXPECT_FALSE(registry->contains(hash_of(2)));
}

TEST(BlobCopy, EmptyListAsksNothing) {
  Harness h;
  auto ctx = h.context();
  auto out = copy_blobs(*ctx, {}, 100, {});
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->missing.empty());
  EXPECT_TRUE(h.target->exist_calls.empty());
}

TEST(BlobCopy, CopiesWhatTheTargetLacksAndReportsMissing) {
  Harness h;
  h.source->blobs[hash_of(1)] = {1, 2, 3};
  h.source->blobs[hash_of(2)] = {};
  h.source->blobs[hash_of(3)] = {9};
  h.target->blobs[hash_of(3)] = {9};
  auto ctx = h.context();
  auto out = copy_blobs(*ctx, {{hash_of(5), 1}, {hash_of(1), 3}, {hash_of(2), 0}, {hash_of(1), 99}, {hash_of(3), 1},
                               {hash_of(4), 1}},
                        0, {});
  ASSERT_TRUE(out.has_value()) << out.error().to_string();
  EXPECT_EQ(out->missing, (std::vector<model::BlobHash>{hash_of(4), hash_of(5)}));
  // Only the empty blob fits a retain limit of 0.
  ASSERT_EQ(out->retained.size(), 1u);
  EXPECT_EQ(out->retained[0].hash, hash_of(2));
  EXPECT_EQ(h.target->blob_writes[hash_of(1)], 1);
  EXPECT_EQ(h.target->blob_writes[hash_of(2)], 1);
  EXPECT_EQ(h.source->blob_reads[hash_of(3)], 0);
  ASSERT_EQ(h.target->exist_calls.size(), 1u);
  EXPECT_EQ(h.target->exist_calls[0].size(), 5u);
  EXPECT_EQ(ctx->stats.get(Counter::BlobsCopied), 2u);
  EXPECT_EQ(ctx->stats.get(Counter::BlobBytes), 3u);
}

TEST(BlobCopy, RetainsUpToTheLimit) {
  Harness h;
  h.source->blobs[hash_of(1)] = std::vector<uint8_t>(10, 1);
  h.source->blobs[hash_of(2)] = std::vector<uint8_t>(10, 2);
  auto ctx = h.context();
  auto out = copy_blobs(*ctx, {{hash_of(1), 10}, {hash_of(2), 10}}, 10, {});
  ASSERT_TRUE(out.has_value());
  ASSERT_EQ(out->retained.size(), 1u);
  EXPECT_EQ(out->retained[0].bytes->size(), 10u);
  // The blob past the limit is counted but not kept.
  EXPECT_EQ(ctx->stats.get(Counter::BlobsCopied), 2u);
  EXPECT_EQ(ctx->stats.get(Counter::BlobBytes), 20u);
  ASSERT_TRUE(out->retained_reservation.has_value());
  EXPECT_EQ(out->retained_reservation->count(), 1u);
  out->retained_reservation.reset();
  EXPECT_EQ(ctx->blob_limits.memory->available_permits(), ctx->blob_limits.memory_budget);
}

TEST(BlobCopy, TwoConcurrentCopiesOfOneBlobReadAndWriteItOnce) {
  Harness h;
  h.source->blobs[hash_of(7)] = {7, 7};
  // Hold the first write until both calls have claimed the blob.
  std::mutex m;
  std::condition_variable cv;
  bool go = false;
  h.target->before_write_blob = [&] {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return go; });
  };
  auto ctx = h.context();
  std::expected<migrate::orchestrator::blobs::BlobCopyOutcome, migrate::orchestrator::RunError> a, b;
  std::jthread t1([&] { a = copy_blobs(*ctx, {{hash_of(7), 2}}, 100, {}); });
  // Wait until the first call holds the claim before starting the second.
  while (!ctx->blob_limits.in_flight->contains(hash_of(7))) std::this_thread::yield();
  std::jthread t2([&] { b = copy_blobs(*ctx, {{hash_of(7), 2}, {hash_of(8), 1}}, 100, {}); });
  // Let the second call reach its wait, then release the write.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  {
    std::lock_guard lock(m);
    go = true;
  }
  cv.notify_all();
  t1.join();
  t2.join();
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(h.source->blob_reads[hash_of(7)], 1);
  EXPECT_EQ(h.target->blob_writes[hash_of(7)], 1);
  EXPECT_TRUE(a->missing.empty());
  EXPECT_EQ(b->missing, (std::vector<model::BlobHash>{hash_of(8)}));
  EXPECT_EQ(ctx->stats.get(Counter::BlobsCopied), 1u);
}

TEST(BlobCopy, WaiterCopiesItselfWhenTheClaimantFails) {
  Harness h;
  h.source->blobs[hash_of(7)] = {7};
  auto ctx = h.context();
  // A claim held by "another call" that gives up without an outcome.
  auto other = ctx->blob_limits.in_flight->claim(hash_of(7));
  ASSERT_EQ(other.index(), 0u);
  std::expected<migrate::orchestrator::blobs::BlobCopyOutcome, migrate::orchestrator::RunError> out;
  std::jthread t([&] { out = copy_blobs(*ctx, {{hash_of(7), 1}}, 100, {}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::get<0>(other).release();
  t.join();
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(h.target->blob_writes[hash_of(7)], 1);
}

TEST(BlobCopy, WriteFailureEndsTheCallWithTheStoreError) {
  Harness h;
  h.source->blobs[hash_of(1)] = {1};
  h.target->fail = [](std::string_view op) -> std::optional<model::Error> {
    if (op == "write_blob") return model::Error(model::ErrorClass::Transient, "slow");
    return std::nullopt;
  };
  auto ctx = h.context();
  auto out = copy_blobs(*ctx, {{hash_of(1), 1}}, 100, {});
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().to_string(), "transient error: slow");
  EXPECT_FALSE(ctx->blob_limits.in_flight->contains(hash_of(1)));
  EXPECT_EQ(ctx->blob_limits.copy_slots->available_permits(), 16u);
}

TEST(BlobCopy, ShutdownEndsTheCallAtTheFirstBlobToCopy) {
  Harness h;
  h.target->blobs[hash_of(1)] = {1};
  h.source->blobs[hash_of(2)] = {2};
  h.shutdown.request();
  auto ctx = h.context();
  auto out = copy_blobs(*ctx, {{hash_of(1), 1}, {hash_of(2), 1}}, 100, {});
  ASSERT_FALSE(out.has_value());
  EXPECT_TRUE(out.error().is_interrupted());
  EXPECT_EQ(h.source->blob_reads[hash_of(2)], 0);
  EXPECT_FALSE(ctx->blob_limits.in_flight->contains(hash_of(2)));
}

class WrongCountTarget : public FakeTarget {
 public:
  model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>&) override {
    return std::vector<bool>{false};
  }
};

TEST(BlobCopy, WrongNumberOfExistenceAnswersIsAnAccountError) {
  Harness h;
  h.target = std::make_shared<WrongCountTarget>();
  auto ctx = h.context();
  auto out = copy_blobs(*ctx, {{hash_of(1), 1}, {hash_of(2), 1}}, 100, {});
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().to_string(), "account error: target answered 1 blob existence checks for 2 hashes");
}

}  // namespace
