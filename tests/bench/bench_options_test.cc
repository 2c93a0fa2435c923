// The benchmark's command line and its results-folder check: what is refused
// before any work starts, and the store shape of a size.
#include <gtest/gtest.h>

#include <fstream>

#include "bench/bench_options.h"
#include "support/temp_dir.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

TEST(BenchOptions, SizesInTheirForms) {
  struct Case {
    std::vector<std::string> args;
    std::vector<uint64_t> sizes;
  };
  const Case cases[] = {
      {{}, {1'000, 10'000, 100'000}},
      {{"1000", "10^4", "1e5"}, {1'000, 10'000, 100'000}},
      {{"50", "100", "1000000"}, {50, 100, 1'000'000}},
      {{"--seed", "7", "10^3"}, {1'000}},
  };
  for (const auto& c : cases) {
    auto o = parse_bench_arguments(c.args);
    ASSERT_TRUE(o.has_value()) << o.error();
    EXPECT_EQ(o->sizes, c.sizes);
  }
}

TEST(BenchOptions, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string error_part;
  };
  const Case cases[] = {
      {{"0"}, "invalid size \"0\""},
      {{"150"}, "invalid size \"150\""},          // not a multiple of 100
      {{"10^7"}, "invalid size \"10^7\""},        // beyond the largest size
      {{"2000000"}, "invalid size \"2000000\""},
      {{"1e"}, "invalid size \"1e\""},
      {{"-5"}, "invalid size \"-5\""},
      {{"1000", "ten"}, "invalid size \"ten\""},
      {{"--seed", "x"}, "invalid seed \"x\""},
      {{"--batch-ops", "0"}, "invalid batch size \"0\""},
      {{"--concurrency", "0"}, "invalid concurrency \"0\""},
      {{"--work"}, "--work needs a value"},
      {{"--results", ""}, "--results needs a folder"},
      {{"--fast"}, "unknown option --fast"},
  };
  for (const auto& c : cases) {
    auto o = parse_bench_arguments(c.args);
    ASSERT_FALSE(o.has_value()) << c.error_part;
    EXPECT_NE(o.error().find(c.error_part), std::string::npos) << o.error();
  }
}

TEST(BenchOptions, FoldersAndDefaults) {
  auto o = parse_bench_arguments({"--build", "/b", "--batch-ops", "250", "--check", "--concurrency", "8"});
  ASSERT_TRUE(o.has_value()) << o.error();
  EXPECT_EQ(o->work_dir, fs::path("/b/bench-work"));
  EXPECT_EQ(o->results_dir, fs::path("bench/results"));
  EXPECT_EQ(o->batch_ops, 250u);
  EXPECT_TRUE(o->check_only);
  EXPECT_EQ(o->concurrency, 8u);
  EXPECT_FALSE(parse_bench_arguments({})->concurrency.has_value());
}

TEST(BenchOptions, AboutAHundredMessagesAnAccount) {
  EXPECT_EQ(shape_of(100'000).accounts, 1000u);
  EXPECT_EQ(shape_of(100'000).messages_per_account, 100u);
  EXPECT_EQ(shape_of(1'000).accounts, 10u);
  EXPECT_EQ(shape_of(40).accounts, 1u);
  EXPECT_EQ(shape_of(40).messages_per_account, 40u);
}

TEST(BenchResultsFolder, MadeWhenMissingAndLeftEmpty) {
  tw::testing::TempDir dir;
  const fs::path results = dir.path() / "a" / "results";
  ASSERT_TRUE(check_results_folder(results).has_value());
  EXPECT_TRUE(fs::is_directory(results));
  EXPECT_TRUE(fs::is_empty(results));
}

TEST(BenchResultsFolder, UnusableFolderIsNamed) {
  tw::testing::TempDir dir;
  const fs::path file = dir.path() / "plain-file";
  std::ofstream(file) << "x";
  for (const fs::path& bad : {file, file / "results"}) {
    auto r = check_results_folder(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_NE(r.error().find("the results folder \"" + bad.string() + "\""), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace bench
