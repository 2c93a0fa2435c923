// The ownership walks change real owners, so these tests run as root only.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "migrate/owner_walk.h"
#include "support/temp_dir.h"

namespace migrate::owner {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kNew = 4242;
constexpr uint32_t kNewGroup = 4343;
constexpr uint32_t kOther = 5151;

uint32_t owner_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_uid;
}

uint32_t group_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_gid;
}

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

// root/
//   a.txt  sub/  sub/b.txt  sub/deep/  sub/deep/c.txt
//   other.txt (owned by kOther)   theirs/ (owned by kOther) theirs/mine.txt
//   lost+found/ lost+found/kept.txt   sub/lost+found/
//   link -> ../outside.txt (outside the tree)
class OwnerWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "changing owners needs root";
    root_ = tmp_.path() / "root";
    fs::create_directories(root_ / "sub/deep");
    fs::create_directories(root_ / "theirs");
    fs::create_directories(root_ / "lost+found");
    fs::create_directories(root_ / "sub/lost+found");
    for (const char* f : {"a.txt", "sub/b.txt", "sub/deep/c.txt", "other.txt", "theirs/mine.txt",
                          "lost+found/kept.txt"}) {
      touch(root_ / f);
    }
    touch(tmp_.path() / "outside.txt");
    fs::create_symlink("../outside.txt", root_ / "link");
    ASSERT_EQ(::lchown((root_ / "other.txt").c_str(), kOther, kOther), 0);
    ASSERT_EQ(::lchown((root_ / "theirs").c_str(), kOther, kOther), 0);
  }

  tw::testing::TempDir tmp_;
  fs::path root_;
};

TEST_F(OwnerWalk, TreeChangesEverythingAndLinksThemselves) {
  ASSERT_TRUE(chown_tree(kNew, kNewGroup, root_));
  for (const char* p : {"", "a.txt", "sub", "sub/deep/c.txt", "other.txt", "theirs", "lost+found/kept.txt",
                        "sub/lost+found", "link"}) {
    EXPECT_EQ(owner_of(root_ / p), kNew) << p;
    EXPECT_EQ(group_of(root_ / p), kNewGroup) << p;
  }
  EXPECT_EQ(owner_of(tmp_.path() / "outside.txt"), 0u);
}

TEST_F(OwnerWalk, OwnedChangesOnlyMatchingEntriesAndSkipsLostAndFound) {
  ASSERT_TRUE(chown_owned(kNew, kNewGroup, root_, 0));
  for (const char* p : {"", "a.txt", "sub", "sub/b.txt", "sub/deep", "sub/deep/c.txt", "theirs/mine.txt", "link"}) {
    EXPECT_EQ(owner_of(root_ / p), kNew) << p;
    EXPECT_EQ(group_of(root_ / p), kNewGroup) << p;
  }
  EXPECT_EQ(owner_of(root_ / "other.txt"), kOther);
  EXPECT_EQ(owner_of(root_ / "theirs"), kOther);  // not changed, but entered
  for (const char* p : {"lost+found", "lost+found/kept.txt", "sub/lost+found"}) EXPECT_EQ(owner_of(root_ / p), 0u) << p;
  EXPECT_EQ(owner_of(tmp_.path() / "outside.txt"), 0u);
}

TEST_F(OwnerWalk, MissingPath) {
  EXPECT_TRUE(chown_owned(kNew, kNewGroup, root_ / "nope", 0));
  auto r = chown_tree(kNew, kNewGroup, root_ / "nope");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
}

TEST_F(OwnerWalk, EntryRemovedDuringTheWalk) {
  // The file and a directory disappear after their parent was listed.
  auto remove_after_listing = [&](const fs::path& dir) {
    if (dir == root_ / "sub") {
      fs::remove(root_ / "sub/b.txt");
      fs::remove_all(root_ / "sub/deep");
    }
  };
  ASSERT_TRUE(detail::chown_owned(kNew, kNewGroup, root_, 0, remove_after_listing));
  EXPECT_EQ(owner_of(root_ / "a.txt"), kNew);
  EXPECT_EQ(owner_of(root_ / "theirs/mine.txt"), kNew);

  touch(root_ / "sub/b.txt");
  auto r = detail::chown_tree(kNew, kNewGroup, root_, remove_after_listing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
}

TEST_F(OwnerWalk, PathWithNulByte) {
  const fs::path bad(std::string("a\0b", 3));
  for (auto r : {chown_tree(kNew, kNewGroup, bad), chown_owned(kNew, kNewGroup, bad, 0)}) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "file name contained an unexpected NUL byte");
  }
}

}  // namespace
}  // namespace migrate::owner
