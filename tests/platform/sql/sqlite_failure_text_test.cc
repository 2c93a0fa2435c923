// The texts of SQLite failures that come from the file system underneath:
// they name the database file and the system's cause, so a full disk or an
// unwritable folder can be told from a broken database.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sql/sqlite_connection.h"
#include "platform/sql/sqlite_error.h"
#include "support/temp_dir.h"

namespace platform::sql {
namespace {

TEST(SqliteFailureText, NamesTheFileAndCauseOfFileSystemFailures) {
  struct Case {
    int code;
    const char* message;
    const char* file;
    int system_errno;
    const char* text;
  };
  const std::vector<Case> cases = {
      // SQLITE_IOERR_WRITE
      {778, "disk I/O error", "/srv/v1.sqlite", EFBIG, "disk I/O error: /srv/v1.sqlite: File too large"},
      // SQLITE_CANTOPEN
      {14, "unable to open database file", "/srv/t/v1.sqlite", EACCES,
       "unable to open database file: /srv/t/v1.sqlite: Permission denied"},
      // SQLITE_FULL: SQLite keeps no error number for it
      {13, "database or disk is full", "/srv/v1.sqlite", 0, "database or disk is full: /srv/v1.sqlite"},
      // SQLITE_READONLY_DIRECTORY
      {1544, "attempt to write a readonly database", "/srv/v1.sqlite", 0,
       "attempt to write a readonly database: /srv/v1.sqlite"},
      // SQLITE_PERM of a temporary database: no file to name
      {3, "access permission denied", "", EPERM, "access permission denied: Operation not permitted"},
      // Failures that are not the file system's keep the library's text.
      {19, "UNIQUE constraint failed: t.k", "/srv/v1.sqlite", ENOENT, "UNIQUE constraint failed: t.k"},
      {5, "database is locked", "/srv/v1.sqlite", 0, "database is locked"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_sqlite_failure(c.code, c.message, c.file, c.system_errno), c.text) << c.code;
  }
}

TEST(SqliteFailureText, OpeningInAMissingFolderNamesThePathAndCause) {
  tw::testing::TempDir dir;
  const std::string path = (dir / "missing" / "v1.sqlite").string();
  auto c = SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().primary(), 14);
  EXPECT_EQ(c.error().text, "unable to open database file: " + path + ": No such file or directory");
}

// Opens `path` as nobody (root ignores file modes) and runs `sql`; prints
// the first failure's text.
void open_as_nobody(const std::string& path, const std::string& sql) {
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
  auto c = SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate);
  if (!c) {
    std::fprintf(stderr, "[%s]\n", c.error().text.c_str());
    ::_exit(0);
  }
  auto r = (*c)->exec(sql);
  if (r) ::_exit(4);
  std::fprintf(stderr, "[%s]\n", r.error().text.c_str());
  ::_exit(0);
}

// A folder nobody may not write (owned by root, or by a user that is not
// root, with mode 0555) in a folder anyone may enter.
void make_unwritable_folder(const std::filesystem::path& parent, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const auto read_enter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(parent, read_enter | fs::perms::owner_write);
  fs::permissions(folder, read_enter);
}

// SQLite retries a read-write opening that would create the file read-only
// and reports the file as missing; a database already in write-ahead mode
// fails when its log cannot be made. In both the cause is the folder's
// refusal.
TEST(SqliteFailureText, AFolderThatMayNotBeWrittenIsNamedAsTheCause) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool existing;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"new", false, "\\[unable to open database file: [^]]*/ro/v1\\.sqlite: Permission denied\\]"},
      {"existing", true, "\\[attempt to write a readonly database: [^]]*/ro/v1\\.sqlite: Permission denied\\]"},
  };
  for (const auto& c : cases) {
    tw::testing::TempDir dir;
    fs::create_directory(dir / "ro");
    const std::string path = (dir / "ro" / "v1.sqlite").string();
    if (c.existing) {
      auto w = SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate);
      ASSERT_TRUE(w);
      ASSERT_TRUE((*w)->exec("PRAGMA journal_mode = WAL; CREATE TABLE t (v BLOB)"));
      fs::permissions(path, fs::perms::all);
    }
    make_unwritable_folder(dir.path(), dir / "ro");
    EXPECT_EXIT(open_as_nobody(path, "INSERT INTO t VALUES (1)"), ::testing::ExitedWithCode(0), c.text) << c.name;
    fs::permissions(dir / "ro", fs::perms::owner_all);
  }
}

TEST(SqliteFailureText, AUriOpeningNamesTheFileWithoutSchemeOrQuery) {
  tw::testing::TempDir dir;
  const std::string path = (dir / "missing" / "v1.sqlite").string();
  auto c = SqliteConnection::open("file:" + path + "?mode=ro", SqliteConnection::kReadOnly | SqliteConnection::kUri);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().text, "unable to open database file: " + path + ": No such file or directory");
}

TEST(SqliteFailureText, WritingAReadOnlyConnectionNamesTheFile) {
  tw::testing::TempDir dir;
  const std::string path = (dir / "r.sqlite").string();
  {
    auto w = SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate);
    ASSERT_TRUE(w);
    ASSERT_TRUE((*w)->exec("CREATE TABLE t (v BLOB)"));
  }
  auto r = SqliteConnection::open(path, SqliteConnection::kReadOnly);
  ASSERT_TRUE(r);
  auto failed = (*r)->exec("INSERT INTO t VALUES (x'00')");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().primary(), 8);
  EXPECT_EQ(failed.error().text, "attempt to write a readonly database: " + path);
  auto stmt = (*r)->prepare_cached("INSERT INTO t VALUES (1)");
  ASSERT_TRUE(stmt);
  auto stepped = stmt->step();
  ASSERT_FALSE(stepped);
  EXPECT_EQ(stepped.error().text, "attempt to write a readonly database: " + path);
}

// A write past the process's file-size limit (with SIGXFSZ ignored, so the
// write fails with EFBIG) is an I/O error that names the file and the cause.
// Run in a child process, which alone gets the limit; the failing write is
// to the write-ahead log or to the database file, by the journal mode.
void write_past_file_size_limit(const std::string& path, const std::string& journal_mode) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{64 * 1024, 64 * 1024};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
  auto c = SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate);
  if (!c) ::_exit(4);
  if (!(*c)->exec("PRAGMA journal_mode = " + journal_mode + "; CREATE TABLE t (v BLOB)")) ::_exit(5);
  auto r = (*c)->exec("INSERT INTO t VALUES (zeroblob(1000000))");
  if (r) ::_exit(6);
  std::fprintf(stderr, "[%s]\n", r.error().text.c_str());
  ::_exit(0);
}

TEST(SqliteFailureText, AWritePastTheFileSizeLimitNamesTheFileAndCause) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const std::string mode : {"WAL", "DELETE"}) {
    tw::testing::TempDir dir;
    const std::string path = (dir / "big.sqlite").string();
    EXPECT_EXIT(write_past_file_size_limit(path, mode), ::testing::ExitedWithCode(0),
                "\\[disk I/O error: [^]]*/big\\.sqlite: File too large\\]")
        << mode;
  }
}

}  // namespace
}  // namespace platform::sql
