// The tables a new store gets, read back with the sqlite3 command-line tool.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "v016/store/sqlite/tables.h"

namespace v016::store::sqlite {
namespace {

using tw::testing::exec_sql;
using tw::testing::open_sqlite_with_tables;

// The output of the sqlite3 tool running `sql` on `db`.
std::string sqlite3_cli(const std::filesystem::path& db, const std::string& sql) {
  const std::string command = "sqlite3 -batch -separator '|' '" + db.string() + "' \"" + sql + "\" 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  EXPECT_TRUE(pipe);
  std::string out;
  std::array<char, 4096> buf{};
  while (pipe && fgets(buf.data(), static_cast<int>(buf.size()), pipe.get()) != nullptr) out += buf.data();
  return out;
}

std::string expected_schema() {
  std::string out;
  for (char t : std::string_view("afjwkmpsgeqhrltoxzd")) {
    out += std::string(1, t) + "|k|BLOB|0||1\n" + std::string(1, t) + "|v|BLOB|1||0\n";
  }
  for (char t : std::string_view("ib")) out += std::string(1, t) + "|k|BLOB|0||1\n";
  for (char t : std::string_view("nuy")) {
    out += std::string(1, t) + "|k|BLOB|0||1\n" + std::string(1, t) + "|v|INTEGER|1|0|0\n";
  }
  return out;
}

constexpr const char* kSchemaQuery =
    "SELECT m.name, p.name, p.type, p.\\\"notnull\\\", p.dflt_value, p.pk FROM sqlite_master m, "
    "pragma_table_info(m.name) p WHERE m.type = 'table' ORDER BY m.rowid, p.cid";

TEST(SqliteTables, ANewStoreHasExactlyTheTwentyFourTablesInOrder) {
  tw::testing::TempDir dir;
  auto store = open_sqlite_with_tables<SqliteStore>(dir / "s.db");
  ASSERT_TRUE(store);
  EXPECT_EQ(sqlite3_cli(dir / "s.db", kSchemaQuery), expected_schema());
  EXPECT_EQ(sqlite3_cli(dir / "s.db", "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "24\n");
  // Creating them again changes nothing.
  ASSERT_TRUE(store->create_tables());
  EXPECT_EQ(sqlite3_cli(dir / "s.db", kSchemaQuery), expected_schema());
}

TEST(SqliteTables, TablesOutsideTheListAndExistingOnesAreLeftAlone) {
  tw::testing::TempDir dir;
  exec_sql(dir / "s.db", "CREATE TABLE v (x INTEGER); CREATE TABLE c (y TEXT); CREATE TABLE a (odd TEXT);");
  auto store = open_sqlite_with_tables<SqliteStore>(dir / "s.db");
  ASSERT_TRUE(store);
  EXPECT_EQ(sqlite3_cli(dir / "s.db", "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "26\n");
  EXPECT_EQ(sqlite3_cli(dir / "s.db", "SELECT name FROM pragma_table_info('a')"), "odd\n");
  EXPECT_EQ(sqlite3_cli(dir / "s.db", "SELECT name FROM pragma_table_info('v')"), "x\n");
}

TEST(SqliteTables, StatementTextsAreLaidOutOverIndentedLines) {
  EXPECT_EQ(create_table_statement('a'), "CREATE TABLE IF NOT EXISTS a (\n" + std::string(24, ' ') +
                                             "k BLOB PRIMARY KEY,\n" + std::string(24, ' ') + "v BLOB NOT NULL\n" +
                                             std::string(20, ' ') + ")");
  EXPECT_EQ(create_table_statement('b'),
            "CREATE TABLE IF NOT EXISTS b (\n" + std::string(24, ' ') + "k BLOB PRIMARY KEY\n" + std::string(16, ' ') + ")");
  EXPECT_EQ(create_table_statement('y'), "CREATE TABLE IF NOT EXISTS y (\n" + std::string(20, ' ') +
                                             "k BLOB PRIMARY KEY,\n" + std::string(20, ' ') +
                                             "v INTEGER NOT NULL DEFAULT 0\n" + std::string(16, ' ') + ")");
  EXPECT_EQ(kTables.size(), 24u);
  EXPECT_FALSE(has_table('c'));
  EXPECT_FALSE(has_table('v'));
}

}  // namespace
}  // namespace v016::store::sqlite
