// The raw copy the benchmark measures against: every row of every table,
// blobs included, with the source's indexes, committed in batches; and the
// measured child process, whose peak memory is the child's own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "bench/child_run.h"
#include "bench/raw_copy.h"
#include "support/temp_dir.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

void run_sql(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(h);
}

int64_t count_of(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  sqlite3_stmt* s = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    n = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close(h);
  return n;
}

TEST(RawCopy, CopiesEveryRowAndIndexInBatches) {
  tw::testing::TempDir dir;
  const fs::path from = dir.path() / "from.sqlite";
  const fs::path to = dir.path() / "to.sqlite";
  // 2,000 key/value rows, 500 blobs of 3,000 bytes, a NULL and a real, and a
  // table name that needs quoting.
  run_sql(from,
          "CREATE TABLE m (k BLOB PRIMARY KEY, v BLOB NOT NULL);"
          "CREATE TABLE \"t\"\"b\" (k BLOB PRIMARY KEY, v BLOB, n REAL);"
          "CREATE INDEX mv ON m (v);"
          "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < 2000) "
          "INSERT INTO m SELECT printf('key%05d', x), randomblob(x % 50) FROM i;"
          "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < 500) "
          "INSERT INTO \"t\"\"b\" SELECT randomblob(32), randomblob(3000), x / 7.0 FROM i;"
          "INSERT INTO \"t\"\"b\" VALUES (x'00', NULL, NULL);");
  auto counts = raw_copy(from, to, 1000);
  ASSERT_TRUE(counts.has_value()) << counts.error();
  EXPECT_EQ(counts->tables, 2u);
  EXPECT_EQ(counts->rows, 2501u);
  EXPECT_EQ(counts->transactions, 3u);  // two full batches and the rest
  EXPECT_GE(counts->bytes, 500u * 3000u);

  EXPECT_EQ(count_of(to, "SELECT count(*) FROM m"), 2000);
  EXPECT_EQ(count_of(to, "SELECT count(*) FROM \"t\"\"b\""), 501);
  EXPECT_EQ(count_of(to, "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = 'mv'"), 1);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(to.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, ("ATTACH '" + from.string() + "' AS src").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  for (const char* diff : {"SELECT count(*) FROM (SELECT * FROM m EXCEPT SELECT * FROM src.m)",
                           "SELECT count(*) FROM (SELECT * FROM \"t\"\"b\" EXCEPT SELECT * FROM src.\"t\"\"b\")",
                           "SELECT count(*) FROM (SELECT * FROM src.\"t\"\"b\" EXCEPT SELECT * FROM \"t\"\"b\")"}) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, diff, -1, &s, nullptr), SQLITE_OK) << diff;
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(s, 0), 0) << diff;
    sqlite3_finalize(s);
  }
  sqlite3_stmt* mode = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA main.journal_mode", -1, &mode, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);
  sqlite3_close(h);
}

TEST(RawCopy, RefusesAnExistingTargetAndNamesAMissingSource) {
  tw::testing::TempDir dir;
  const fs::path from = dir.path() / "from.sqlite";
  run_sql(from, "CREATE TABLE m (k BLOB PRIMARY KEY, v BLOB)");
  std::ofstream(dir.path() / "to.sqlite-wal") << "";
  auto r = raw_copy(from, dir.path() / "to.sqlite", 10);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("to.sqlite-wal exists already"), std::string::npos) << r.error();
  auto missing = raw_copy(dir.path() / "none.sqlite", dir.path() / "other.sqlite", 10);
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("none.sqlite"), std::string::npos) << missing.error();
}

TEST(ChildRun, ExitStatusAndTheChildsOwnPeakMemory) {
  tw::testing::TempDir dir;
  const fs::path log = dir.path() / "child.log";
  // The child touches 64 MB; the test process never does.
  auto big = run_measured("/usr/bin/python3", {"-c", "x = bytearray(64 << 20); print('touched')"}, log);
  ASSERT_TRUE(big.has_value()) << big.error();
  EXPECT_EQ(big->exit_status, 0);
  EXPECT_GE(big->peak_rss_bytes, 64u << 20);
  EXPECT_GT(big->wall_seconds, 0.0);
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "touched");

  auto failed = run_measured("/bin/sh", {"-c", "echo oops >&2; exit 3"}, log);
  ASSERT_TRUE(failed.has_value()) << failed.error();
  EXPECT_EQ(failed->exit_status, 3);
  EXPECT_LT(failed->peak_rss_bytes, 64u << 20);

  auto missing = run_measured(dir.path() / "no-such-program", {}, log);
  ASSERT_TRUE(missing.has_value()) << missing.error();
  EXPECT_EQ(missing->exit_status, 127);
}

}  // namespace
}  // namespace bench
