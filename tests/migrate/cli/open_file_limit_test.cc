#include <gtest/gtest.h>

#include "migrate/cli/open_file_limit.h"

namespace migrate::cli {
namespace {

TEST(OpenFileLimit, Target) {
  struct Case {
    rlim_t soft;
    rlim_t hard;
    std::optional<rlim_t> want;
  };
  const Case cases[] = {
      {1024, RLIM_INFINITY, 1048576},     // infinite hard limit: the cap
      {1024, 4096, 4096},                 // below the cap: the hard limit
      {2000000, RLIM_INFINITY, std::nullopt},  // never lowered
      {1048576, 2000000, std::nullopt},
      {4096, 4096, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(open_file_limit_target(c.soft, c.hard), c.want) << c.soft << " " << c.hard;
}

TEST(OpenFileLimit, RaisesTheSoftLimit) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(raise_open_file_limit_or_error(), std::nullopt);
  rlimit after{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_max, before.rlim_max);
  EXPECT_EQ(after.rlim_cur, open_file_limit_target(before.rlim_cur, before.rlim_max).value_or(before.rlim_cur));
}

}  // namespace
}  // namespace migrate::cli
