#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sql/sqlite_connection.h"
#include "support/temp_dir.h"
#include "target_v1/precheck/precheck.h"
#include "target_v1/sqlite_target.h"

namespace target_v1::precheck {
namespace {

using platform::sql::SqliteConnection;
using test_support::exec_sql;
using tw::testing::TempDir;

constexpr claim::Identity kPrereadId = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
constexpr const char* kPrereadIdHex = "09080706050403020100010203040506";

std::unique_ptr<SqliteConnection> open_rw(const std::filesystem::path& path) {
  auto c = SqliteConnection::open(path.string(), SqliteConnection::kReadWrite | SqliteConnection::kCreate);
  EXPECT_TRUE(c);
  return c ? std::move(*c) : nullptr;
}

// A WAL database holding the claim `claim_hex` (or none), with a second
// connection that keeps a write transaction open, so "-wal" and "-shm"
// stay beside the file.
std::unique_ptr<SqliteConnection> wal_database_in_use(const std::filesystem::path& path, const char* claim_hex) {
  auto holder = open_rw(path);
  EXPECT_TRUE(holder->exec("PRAGMA journal_mode = WAL; CREATE TABLE u (k BLOB PRIMARY KEY, v BLOB NOT NULL)"));
  if (claim_hex) {
    EXPECT_TRUE(holder->exec(std::string("INSERT INTO u VALUES (x'00FF', x'") + claim_hex + "')"));
  }
  EXPECT_TRUE(holder->exec("BEGIN IMMEDIATE; INSERT INTO u VALUES (x'01', x'00')"));
  return holder;
}

TEST(SqlitePreread, NothingToDoWithoutFileOrJournal) {
  TempDir dir;
  EXPECT_TRUE(sqlite_claim_preread((dir / "none.db").string(), kPrereadId));
  // A file that is no database at all: without a journal it is not opened.
  std::ofstream(dir / "plain.db") << "not a database";
  EXPECT_TRUE(sqlite_claim_preread((dir / "plain.db").string(), kPrereadId));
}

TEST(SqlitePreread, OwnDatabaseHeldByAnotherProcessIsInUse) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto holder = wal_database_in_use(path, kPrereadIdHex);
  ASSERT_TRUE(std::filesystem::exists(path.string() + "-wal"));
  auto pre = sqlite_claim_preread(path.string(), kPrereadId);
  ASSERT_FALSE(pre);
  EXPECT_EQ(pre.error().error_class(), model::ErrorClass::Fatal);
  EXPECT_EQ(pre.error().message(), "the SQLite v1 target " + path.string() +
                                       " is in use by another process (database is locked); stop it before resuming "
                                       "the migration");
}

TEST(SqlitePreread, ForeignClaimIsLeftAlone) {
  TempDir dir;
  const auto path = dir / "target.db";
  auto holder = wal_database_in_use(path, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  EXPECT_TRUE(sqlite_claim_preread(path.string(), kPrereadId));
}

TEST(SqlitePreread, UnclaimedDataIsLeftAloneAndEmptyTablesAreRecovered) {
  {
    TempDir dir;
    const auto path = dir / "target.db";
    exec_sql(path, "CREATE TABLE notes (id INTEGER)");
    auto holder = wal_database_in_use(path, nullptr);
    EXPECT_TRUE(sqlite_claim_preread(path.string(), kPrereadId));
  }
  {
    // Only empty version 1 tables: the recovery runs, and meets the lock.
    TempDir dir;
    const auto path = dir / "target.db";
    exec_sql(path, "CREATE TABLE a (k BLOB PRIMARY KEY, v BLOB NOT NULL)");
    auto holder = wal_database_in_use(path, nullptr);
    auto pre = sqlite_claim_preread(path.string(), kPrereadId);
    ASSERT_FALSE(pre);
    EXPECT_TRUE(pre.error().message().starts_with("the SQLite v1 target " + path.string() + " is in use"));
  }
}

// A WAL database whose file holds what `in_file` writes and whose log,
// left without its "-shm" index, holds what `in_log` writes.
void leave_log_without_index(const std::filesystem::path& path, const std::string& in_file, const std::string& in_log) {
  const std::string wal = path.string() + "-wal";
  {
    auto db = open_rw(path);
    ASSERT_TRUE(db->exec("PRAGMA journal_mode = WAL; CREATE TABLE u (k BLOB PRIMARY KEY, v BLOB NOT NULL)"));
    if (!in_file.empty()) {
      ASSERT_TRUE(db->exec(in_file));
    }
    ASSERT_TRUE(db->exec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint = 0"));
    ASSERT_TRUE(db->exec(in_log));
    std::filesystem::copy_file(path, path.string() + ".keep");
    std::filesystem::copy_file(wal, wal + ".keep");
  }
  std::filesystem::rename(path.string() + ".keep", path);
  std::filesystem::rename(wal + ".keep", wal);
  std::filesystem::remove(path.string() + "-shm");
}

TEST(SqlitePreread, LogWithoutIndex) {
  {
    TempDir dir;
    const auto path = dir / "target.db";
    leave_log_without_index(path, "", std::string("INSERT INTO u VALUES (x'00FF', x'") + kPrereadIdHex + "')");
    auto pre = sqlite_claim_preread(path.string(), kPrereadId);
    ASSERT_FALSE(pre);
    EXPECT_EQ(pre.error(),
              model::Error(model::ErrorClass::Fatal,
                           "the SQLite v1 target " + path.string() +
                               " has a -wal but no -shm file, so its claim cannot be read without changing it; if "
                               "this state directory created it, open it once with the sqlite3 shell to recover the "
                               "WAL, then resume"));
  }
  {
    TempDir dir;
    const auto path = dir / "target.db";
    leave_log_without_index(path, std::string("INSERT INTO u VALUES (x'00FF', x'") + kPrereadIdHex + "')",
                            "INSERT INTO u VALUES (x'01', x'02')");
    ASSERT_TRUE(sqlite_claim_preread(path.string(), kPrereadId));
    // The read-write opening merged the log into the file.
    auto db = SqliteConnection::open(path.string(), SqliteConnection::kReadOnly);
    ASSERT_TRUE(db);
    auto count = (*db)->prepare_cached("SELECT count(*) FROM u");
    ASSERT_TRUE(count);
    ASSERT_TRUE(count->step());
    EXPECT_EQ(count->column_int64(0), 2);
  }
}

TEST(SqlitePreread, NotADatabaseWithJournalCannotBeRead) {
  TempDir dir;
  const auto path = dir / "target.db";
  std::ofstream(path) << std::string(4096, 'x');
  std::ofstream(path.string() + "-journal") << "";
  auto pre = sqlite_claim_preread(path.string(), kPrereadId);
  ASSERT_FALSE(pre);
  EXPECT_EQ(pre.error().message(), "cannot read the claim of the SQLite v1 target " + path.string() +
                                       ": it is not a SQLite database (file is not a database)");
}

}  // namespace
}  // namespace target_v1::precheck
