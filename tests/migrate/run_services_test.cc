#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "migrate/private_file.h"
#include "migrate/run_clock.h"
#include "support/temp_dir.h"

namespace migrate {
namespace {

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UnixNow, WholeSecondsOfTheSystemClock) {
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const uint64_t now = unix_now();
  EXPECT_GE(now, static_cast<uint64_t>(before));
  EXPECT_LE(now, static_cast<uint64_t>(before) + 2);
}

TEST(WritePrivateFile, NewAndExistingFilesGetMode0600) {
  tw::testing::TempDir tmp;
  const auto fresh = tmp / "final-report.txt";
  ASSERT_TRUE(write_private_file(fresh, "first\n"));
  EXPECT_EQ(mode_of(fresh), 0600u);
  EXPECT_EQ(read_file(fresh), "first\n");

  const auto existing = tmp / "old.txt";
  std::ofstream(existing) << "a much longer earlier content";
  ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
  ASSERT_TRUE(write_private_file(existing, "new"));
  EXPECT_EQ(mode_of(existing), 0600u);
  EXPECT_EQ(read_file(existing), "new");
}

TEST(WritePrivateFile, OpenErrors) {
  tw::testing::TempDir tmp;
  auto r = write_private_file(tmp / "missing/dir/file", "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
  auto d = write_private_file(tmp.path(), "x");
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error(), std::errc::is_a_directory);
}

}  // namespace
}  // namespace migrate
