#include <gtest/gtest.h>

#include "migrate/cli/tuning_settings.h"

namespace migrate::cli {
namespace {

TEST(TuningSettings, ComputedSlotsAndBlobCopies) {
  struct Case {
    std::optional<std::uint64_t> concurrency;
    std::optional<std::uint64_t> blob_concurrency;
    std::uint64_t cpus;
    std::uint64_t slots;
    std::uint64_t blobs;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, 6, 24, 24},
      {std::nullopt, std::nullopt, 2, 8, 16},
      {0, std::nullopt, 6, 1, 16},
      {40, std::nullopt, 1, 40, 40},
      {std::nullopt, 0, 2, 8, 1},
      {3, 5, 8, 3, 5},
  };
  for (const auto& c : cases) {
    TuningArgs args;
    args.concurrency = c.concurrency;
    args.blob_concurrency = c.blob_concurrency;
    const auto s = cli::tuning_settings(args, c.cpus);
    EXPECT_EQ(s.write_slots, c.slots);
    EXPECT_EQ(s.blob_concurrency, c.blobs);
  }
}

TEST(TuningSettings, ZeroCountsBecomeOneExceptBudgetAndFdbBytes) {
  TuningArgs args;
  args.batch_ops = args.batch_bytes = args.account_split = args.read_ahead = args.write_timeout = 0;
  args.retry_attempts = 0;
  args.retry_budget = 0;
  args.fdb_txn_bytes = 0;
  const auto s = cli::tuning_settings(args, 1);
  EXPECT_EQ(s.batch_ops, 1u);
  EXPECT_EQ(s.batch_bytes, 1u);
  EXPECT_EQ(s.account_split, 1u);
  EXPECT_EQ(s.read_ahead, 1u);
  EXPECT_EQ(s.write_timeout_secs, 1u);
  EXPECT_EQ(s.retry_attempts, 1u);
  EXPECT_EQ(s.retry_budget_secs, 0u);
  EXPECT_EQ(s.fdb_txn_bytes, 0u);
  EXPECT_FALSE(s.max_ops_per_sec);
}

TEST(TuningSettings, DefaultsPassThrough) {
  TuningArgs args;
  args.max_ops_per_sec = 250;
  const auto s = cli::tuning_settings(args, 1);
  EXPECT_EQ(s.batch_ops, 1000u);
  EXPECT_EQ(s.batch_bytes, 5242880u);
  EXPECT_EQ(s.account_split, 8u);
  EXPECT_EQ(s.read_ahead, 2u);
  EXPECT_EQ(s.retry_attempts, 10u);
  EXPECT_EQ(s.retry_budget_secs, 300u);
  EXPECT_EQ(s.write_timeout_secs, 900u);
  EXPECT_EQ(s.fdb_txn_bytes, 2097152u);
  EXPECT_EQ(s.max_ops_per_sec, 250u);
}

TEST(TuningSettings, CpuCountFollowsAffinity) {
  const auto cpus = cli::available_cpus();
  EXPECT_GE(cpus, 1u);
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(cpus, static_cast<std::uint64_t>(CPU_COUNT(&set)));
}

}  // namespace
}  // namespace migrate::cli
