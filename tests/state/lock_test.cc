#include "state/lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace state {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Runs lock_state_dir(dir) in a child process; returns its error text, or
// "ok" when it got the lock.
std::string lock_in_child(const fs::path& dir) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Only the lock attempt runs here; a refused lock never opens SQLite.
    auto db = lock_state_dir(dir);
    std::string text = db ? "ok" : db.error().to_string();
    ssize_t written = ::write(fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST(LockStateDir, CreatesDirectoryLockFileAndDatabase) {
  tw::testing::TempDir tmp;
  fs::path dir = tmp / "x" / "state";
  auto db = lock_state_dir(dir);
  ASSERT_TRUE(db) << db.error().to_string();
  EXPECT_EQ(mode_of(tmp / "x"), 0700u);
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "state.lock"), 0600u);
  EXPECT_EQ(mode_of(dir / "state.sqlite"), 0600u);
  EXPECT_EQ(db->path(), dir / "state.sqlite");
}

TEST(LockStateDir, SecondProcessIsRefusedUntilTheHandleCloses) {
  tw::testing::TempDir tmp;
  fs::path dir = tmp / "state";
  auto db = lock_state_dir(dir);
  ASSERT_TRUE(db);
  EXPECT_EQ(lock_in_child(dir), "another tarnwick-migrate process is using the state directory " + dir.string());
  ASSERT_TRUE(db->set_meta(MetaKey::Edition, "community").await_reply());
  db->close();
  EXPECT_EQ(lock_in_child(dir), "ok");
}

// The lock is read from the kernel's lock table without being taken.
TEST(LockStateDir, LockedTellsWhileTheHandleIsOpen) {
  tw::testing::TempDir tmp;
  fs::path dir = tmp / "state";
  EXPECT_EQ(state_dir_locked(dir), std::nullopt) << "no lock file";
  auto db = lock_state_dir(dir);
  ASSERT_TRUE(db);
  EXPECT_EQ(state_dir_locked(dir), true);
  EXPECT_EQ(state_dir_locked(dir), true) << "asking does not take the lock";
  db->close();
  EXPECT_EQ(state_dir_locked(dir), false);
  EXPECT_EQ(lock_in_child(dir), "ok");
}

TEST(LockStateDir, LeftoverLockFileKeepsItsContent) {
  tw::testing::TempDir tmp;
  { std::ofstream(tmp / "state.lock") << "pid 1234"; }
  {
    auto db = lock_state_dir(tmp.path());
    ASSERT_TRUE(db) << db.error().to_string();
  }
  std::ifstream in(tmp / "state.lock");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "pid 1234");
}

TEST(LockStateDir, PathThatIsAFileIsAnIoError) {
  tw::testing::TempDir tmp;
  { std::ofstream(tmp / "file") << "x"; }
  auto db = lock_state_dir(tmp / "file");
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().kind(), StateError::Kind::Io);
  EXPECT_EQ(db.error().to_string().rfind("state database I/O error: ", 0), 0u);
}

TEST(LockStateDir, FailedOpenReleasesTheLock) {
  tw::testing::TempDir tmp;
  { std::ofstream(tmp / "state.sqlite") << "not a database, only text that fills a page header.............."; }
  auto db = lock_state_dir(tmp.path());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().kind(), StateError::Kind::Sqlite);
  fs::remove(tmp / "state.sqlite");
  EXPECT_EQ(lock_in_child(tmp.path()), "ok");
}

}  // namespace
}  // namespace state
