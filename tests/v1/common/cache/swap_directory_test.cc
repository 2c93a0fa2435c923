// The local directory of the file swap tier: creation, the probe file and
// the removal of stale "*.tmp" files.
#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "v1/common/cache/swap/swap_tier.h"

namespace v1::common::cache::swap::file {
namespace {

namespace fs = std::filesystem;

TEST(SwapDirectory, TmpExtensionIsExactAndCaseSensitive) {
  const std::pair<const char*, bool> cases[] = {
      {"a.tmp", true}, {"a.b.tmp", true}, {"..tmp", true}, {".tmp", false}, {"tmp", false},
      {"a.TMP", false}, {"a.tmpx", false}, {"a.tmp.bak", false}, {"a.", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(has_tmp_extension(name), expected) << name;
}

TEST(SwapDirectory, RemovesStaleTmpFilesAtAnyDepthAndKeepsTheRest) {
  tw::testing::TempDir dir;
  const fs::path root = dir / "swap";
  const fs::path outside = dir / "outside";
  fs::create_directories(root / "x" / "y.tmp" / "z");
  fs::create_directories(outside);
  auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
  for (const char* kept : {".tmp", "tmp", "a.TMP", "a.tmpx"}) touch(root / kept);
  touch(root / "a.tmp");
  touch(root / "x" / "b.tmp");
  touch(root / "x" / "y.tmp" / "z" / "c.d.tmp");
  touch(outside / "far.tmp");
  fs::create_symlink(outside / "missing", root / "link.tmp");
  fs::create_symlink(outside, root / "dirlink");  // not followed
  touch(root / ".tarnwick-swap-probe");           // left from an earlier start

  auto prepared = prepare_directory(root.string());
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_EQ(*prepared, root.string());
  for (const char* gone : {"a.tmp", "x/b.tmp", "x/y.tmp/z/c.d.tmp", "link.tmp", ".tarnwick-swap-probe"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / gone))) << gone;
  }
  for (const char* kept : {".tmp", "tmp", "a.TMP", "a.tmpx", "x/y.tmp", "dirlink"}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(root / kept))) << kept;
  }
  EXPECT_TRUE(fs::exists(outside / "far.tmp"));
}

TEST(SwapDirectory, ExistingDirectoryKeepsItsMode) {
  tw::testing::TempDir dir;
  const fs::path root = dir / "open";
  fs::create_directories(root);
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(prepare_directory(root.string()));
  EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

}  // namespace
}  // namespace v1::common::cache::swap::file
