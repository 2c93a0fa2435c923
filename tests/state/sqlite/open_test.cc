#include "state/sqlite/open.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "state/sqlite/schema.h"
#include "support/temp_dir.h"

namespace state::sqlite {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

int64_t pragma_int(Connection& conn, const char* sql) {
  auto stmt = conn.prepare(sql);
  EXPECT_TRUE(stmt);
  EXPECT_TRUE(*stmt->step());
  return *stmt->column_int64(0);
}

// Writes a SQLite file at `path` with the given user_version and statements,
// through a connection of its own.
void make_db(const fs::path& path, int64_t version, const std::string& sql = "") {
  auto conn = Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn);
  if (!sql.empty()) {
    ASSERT_TRUE(conn->exec(sql));
  }
  ASSERT_TRUE(conn->exec("PRAGMA user_version = " + std::to_string(version)));
}

// The schema as the sqlite3 command-line shell shows it.
std::string shell_schema(const fs::path& db) {
  std::string cmd = "sqlite3 '" + db.string() + "' .schema";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

TEST(OpenConnection, CreateMakesDirectoryFileAndSchema) {
  tw::testing::TempDir tmp;
  fs::path dir = tmp / "a" / "b" / "state";
  auto conn = open_connection(dir, OpenMode::Create);
  ASSERT_TRUE(conn) << conn.error().to_string();
  EXPECT_EQ(mode_of(tmp / "a"), 0700u);
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir / "state.sqlite"), 0600u);

  EXPECT_EQ(pragma_int(*conn, "PRAGMA user_version"), 4);
  EXPECT_EQ(pragma_int(*conn, "PRAGMA synchronous"), 2);
  EXPECT_EQ(pragma_int(*conn, "PRAGMA busy_timeout"), 30000);
  EXPECT_EQ(pragma_int(*conn, "PRAGMA foreign_keys"), 0);
  auto jm = conn->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(jm && *jm->step());
  EXPECT_EQ(*jm->column_text(0), "wal");
}

TEST(OpenConnection, SchemaTextIsExact) {
  tw::testing::TempDir tmp;
  {
    auto conn = open_connection(tmp.path(), OpenMode::Create);
    ASSERT_TRUE(conn);
  }
  const std::string expected =
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
      "CREATE TABLE run (\n"
      "  id INTEGER PRIMARY KEY, started_at INTEGER, finished_at INTEGER,\n"
      "  mode TEXT, status TEXT, stats TEXT\n"
      ");\n"
      "CREATE TABLE registry_object (\n"
      "  object TEXT, id INTEGER, source_hash BLOB, target_hash BLOB, stored_hash BLOB, run_id INTEGER,\n"
      "  source_json BLOB, status TEXT, singleton INTEGER NOT NULL DEFAULT 0,\n"
      "  PRIMARY KEY (object, id)\n"
      ");\n"
      "CREATE TABLE account (\n"
      "  account_id INTEGER PRIMARY KEY,\n"
      "  phase TEXT, checkpoint INTEGER, full_target INTEGER,\n"
      "  attempts INTEGER DEFAULT 0, last_error TEXT, updated_at INTEGER,\n"
      "  synced INTEGER NOT NULL DEFAULT 0, full_run INTEGER\n"
      ");\n"
      "CREATE TABLE cursor (\n"
      "  account_id INTEGER, collection INTEGER, mode TEXT, last_id INTEGER,\n"
      "  PRIMARY KEY (account_id, collection, mode)\n"
      ");\n"
      "CREATE TABLE blob (\n"
      "  hash BLOB PRIMARY KEY, size INTEGER, run_id INTEGER\n"
      ") WITHOUT ROWID;\n"
      "CREATE TABLE global_cursor (name TEXT PRIMARY KEY, value BLOB);\n"
      "CREATE TABLE global_record (\n"
      "  kind INTEGER, id INTEGER, generation INTEGER,\n"
      "  PRIMARY KEY (kind, id)\n"
      ") WITHOUT ROWID;\n"
      "CREATE TABLE registry_fallback (\n"
      "  object TEXT, id INTEGER, singleton INTEGER NOT NULL DEFAULT 0,\n"
      "  PRIMARY KEY (object, id, singleton)\n"
      ") WITHOUT ROWID;\n"
      "CREATE TABLE telemetry_seen (\n"
      "  kind INTEGER, id INTEGER,\n"
      "  PRIMARY KEY (kind, id)\n"
      ") WITHOUT ROWID;\n"
      "CREATE TABLE registry_pending (\n"
      "  object TEXT, id INTEGER, singleton INTEGER NOT NULL DEFAULT 0,\n"
      "  PRIMARY KEY (object, id, singleton)\n"
      ") WITHOUT ROWID;\n"
      "CREATE TABLE report (\n"
      "  id INTEGER PRIMARY KEY, run_id INTEGER, severity TEXT, category TEXT,\n"
      "  account_id INTEGER, object TEXT, object_id INTEGER, message TEXT, explains TEXT\n"
      ");\n"
      "CREATE INDEX report_run ON report (run_id);\n"
      "CREATE INDEX report_account ON report (account_id);\n"
      "CREATE INDEX account_phase ON account (phase);\n"
      "CREATE INDEX report_error ON report (account_id, object, object_id) WHERE severity = 'error';\n"
      "CREATE INDEX report_account_error ON report (category, run_id) WHERE severity = 'error' AND object IS NULL;\n"
      "CREATE INDEX report_subject_account ON report (run_id, object, object_id, account_id) WHERE object IS NOT "
      "NULL;\n";
  EXPECT_EQ(shell_schema(tmp / "state.sqlite"), expected);
  EXPECT_EQ(SCHEMA.front(), '\n');
}

TEST(OpenConnection, SecondCreateKeepsRowsAndReplacesOldIndex) {
  tw::testing::TempDir tmp;
  {
    auto conn = open_connection(tmp.path(), OpenMode::Create);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->exec("INSERT INTO meta (key, value) VALUES ('edition', 'community');"
                           "DROP INDEX report_subject_account;"
                           "CREATE INDEX report_subject ON report (run_id, object);"));
  }
  auto conn = open_connection(tmp.path(), OpenMode::Create);
  ASSERT_TRUE(conn) << conn.error().to_string();
  EXPECT_EQ(pragma_int(*conn, "SELECT COUNT(*) FROM meta"), 1);
  EXPECT_EQ(pragma_int(*conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'report_subject'"), 0);
  EXPECT_EQ(pragma_int(*conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'report_subject_account'"), 1);
}

TEST(OpenConnection, VersionRules) {
  struct Case {
    int64_t version;
    bool with_table;
    const char* create_error;  // nullptr: accepted
    const char* read_only_error;
  };
  const Case cases[] = {
      {3, true,
       "state database contains invalid data: state schema version 3 was written by a development build; use a new "
       "--state directory",
       "state database contains invalid data: state schema version 3 differs from 4"},
      {-1, false,
       "state database contains invalid data: state schema version -1 was written by a development build; use a new "
       "--state directory",
       "state database contains invalid data: state schema version -1 differs from 4"},
      {5, false, "state database contains invalid data: state schema version 5 is newer than supported 4",
       "state database contains invalid data: state schema version 5 is newer than supported 4"},
      {0, true,
       "state database contains invalid data: the state database has tables but no schema version; use a new "
       "--state directory",
       "state database contains invalid data: state schema version 0 differs from 4"},
      {0, false, nullptr, "state database contains invalid data: state schema version 0 differs from 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    tw::testing::TempDir tmp;
    make_db(tmp / "state.sqlite", c.version, c.with_table ? "CREATE TABLE t (x);" : "");
    auto ro = open_connection(tmp.path(), OpenMode::ReadOnly);
    ASSERT_FALSE(ro);
    EXPECT_EQ(ro.error().to_string(), c.read_only_error);
    auto rw = open_connection(tmp.path(), OpenMode::Create);
    if (c.create_error == nullptr) {
      EXPECT_TRUE(rw);
    } else {
      ASSERT_FALSE(rw);
      EXPECT_EQ(rw.error().to_string(), c.create_error);
    }
  }
}

TEST(OpenConnection, ReadOnlyWithoutDatabaseCreatesNothing) {
  tw::testing::TempDir tmp;
  fs::path dir = tmp / "missing";
  auto conn = open_connection(dir, OpenMode::ReadOnly);
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error().to_string(), "state database not found: " + (dir / "state.sqlite").string());
  EXPECT_FALSE(fs::exists(dir));

  auto empty = open_connection(tmp.path(), OpenMode::ReadOnly);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind(), StateError::Kind::NotFound);
  EXPECT_TRUE(fs::is_empty(tmp.path()));

  fs::create_directory(tmp / "state.sqlite");
  auto not_file = open_connection(tmp.path(), OpenMode::ReadOnly);
  ASSERT_FALSE(not_file);
  EXPECT_EQ(not_file.error().kind(), StateError::Kind::NotFound);
}

TEST(OpenConnection, ReadOnlyRefusesWrites) {
  tw::testing::TempDir tmp;
  ASSERT_TRUE(open_connection(tmp.path(), OpenMode::Create));
  auto conn = open_connection(tmp.path(), OpenMode::ReadOnly);
  ASSERT_TRUE(conn) << conn.error().to_string();
  EXPECT_EQ(pragma_int(*conn, "PRAGMA query_only"), 1);
  auto w = conn->exec("INSERT INTO meta (key, value) VALUES ('a', 'b')");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().kind(), StateError::Kind::Sqlite);
}

// A read-only connection that is the last to close leaves no "-wal" or
// "-shm" file in the state directory (status and report would otherwise
// leave them behind after every run).
TEST(OpenConnection, ReadOnlyLeavesNoSideFiles) {
  tw::testing::TempDir tmp;
  {
    auto rw = open_connection(tmp.path(), OpenMode::Create);
    ASSERT_TRUE(rw) << rw.error().to_string();
    ASSERT_TRUE(rw->exec("INSERT INTO meta (key, value) VALUES ('a', 'b')"));
  }
  ASSERT_FALSE(fs::exists(tmp / "state.sqlite-wal"));
  {
    auto ro = open_connection(tmp.path(), OpenMode::ReadOnly);
    ASSERT_TRUE(ro) << ro.error().to_string();
    EXPECT_EQ(pragma_int(*ro, "SELECT COUNT(*) FROM meta WHERE key = 'a'"), 1);
    EXPECT_FALSE(ro->exec("INSERT INTO meta (key, value) VALUES ('c', 'd')"));
  }
  EXPECT_FALSE(fs::exists(tmp / "state.sqlite-wal"));
  EXPECT_FALSE(fs::exists(tmp / "state.sqlite-shm"));
}

TEST(OpenConnection, NotADatabaseIsASqliteError) {
  tw::testing::TempDir tmp;
  {
    std::ofstream f(tmp / "state.sqlite");
    f << "this is not a database, just some text that is long enough to have a header of sorts.....";
  }
  auto rw = open_connection(tmp.path(), OpenMode::Create);
  ASSERT_FALSE(rw);
  EXPECT_EQ(rw.error().kind(), StateError::Kind::Sqlite);
  auto ro = open_connection(tmp.path(), OpenMode::ReadOnly);
  ASSERT_FALSE(ro);
  EXPECT_EQ(ro.error().kind(), StateError::Kind::Sqlite);
}

TEST(OpenConnection, ImmutableUriEscapes) {
  EXPECT_EQ(immutable_uri("/s/a#b%c?d/state.sqlite"), "file:/s/a%23b%25c%3fd/state.sqlite?immutable=1");
  EXPECT_EQ(immutable_uri("/s/\xff" "x/state.sqlite"), "file:/s/\xEF\xBF\xBDx/state.sqlite?immutable=1");
}

TEST(OpenConnection, ReadOnlyFallsBackToImmutableMode) {
  tw::testing::TempDir tmp;
  fs::path dir = tmp / "odd#dir%?";
  ASSERT_TRUE(open_connection(dir, OpenMode::Create));
  // A write-ahead log that cannot be opened fails the plain read-only open;
  // immutable mode does without it.
  fs::remove(dir / "state.sqlite-wal");
  fs::create_directory(dir / "state.sqlite-wal");
  auto plain = Connection::open((dir / "state.sqlite").string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(plain);
  ASSERT_FALSE(prepare_read_only(*plain));
  auto conn = open_connection(dir, OpenMode::ReadOnly);
  ASSERT_TRUE(conn) << conn.error().to_string();
  EXPECT_EQ(pragma_int(*conn, "SELECT COUNT(*) FROM run"), 0);
}

}  // namespace
}  // namespace state::sqlite
