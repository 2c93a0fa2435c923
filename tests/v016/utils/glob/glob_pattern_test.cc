#include "v016/utils/glob/glob_pattern.h"

#include <gtest/gtest.h>

namespace v016::utils::glob {
namespace {

// Version 0.16 settings compile their patterns by the same rules.
TEST(V016GlobPattern, SameRulesAsVersion1) {
  EXPECT_EQ(GlobPattern::compile("a\\*b").literal(), "a*b");
  EXPECT_EQ(GlobPattern::compile("*.x").tokens().size(), 3u);
}

}  // namespace
}  // namespace v016::utils::glob
