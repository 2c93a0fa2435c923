#include "state/sqlite/statement.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "state/sqlite/connection.h"

namespace state::sqlite {
namespace {

Connection memory() {
  auto conn = Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  EXPECT_TRUE(conn);
  return std::move(*conn);
}

int open_statements(const Connection& c) {
  int n = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(c.raw(), nullptr); s != nullptr; s = sqlite3_next_stmt(c.raw(), s)) ++n;
  return n;
}

TEST(StatementCache, KeepsAtMostSixteenStatements) {
  Connection c = memory();
  for (int i = 0; i < 40; ++i) {
    auto s = c.prepare("SELECT " + std::to_string(i));
    ASSERT_TRUE(s);
    ASSERT_TRUE(*s->step());
    EXPECT_EQ(*s->column_int64(0), i);
  }
  EXPECT_EQ(open_statements(c), 16);
  // A statement taken twice at once is prepared twice; both go back.
  auto a = c.prepare("SELECT 0");
  auto b = c.prepare("SELECT 0");
  ASSERT_TRUE(a && b);
}

TEST(StatementCache, StatementsComeBackResetAndUnbound) {
  Connection c = memory();
  {
    auto s = c.prepare("SELECT ?1");
    ASSERT_TRUE(s->bind_all({int64_t{5}}));
    ASSERT_TRUE(*s->step());
  }
  auto s = c.prepare("SELECT ?1");
  ASSERT_TRUE(*s->step());
  EXPECT_EQ(*s->column_opt_int64(0), std::nullopt);
}

TEST(Statement, ColumnErrorTexts) {
  Connection c = memory();
  auto s = c.prepare("SELECT NULL AS a, 'x' AS b, x'ff' AS c, CAST(x'ff' AS TEXT) AS d, 300 AS e, 1.5 AS f");
  ASSERT_TRUE(*s->step());
  EXPECT_EQ(s->column_int64(6).error().text(), "invalid column index: 6");
  EXPECT_EQ(s->column_int64(-1).error().text(), "invalid column index: -1");
  EXPECT_EQ(s->column_text(0).error().text(), "invalid column type Null at index: 0, name: a");
  EXPECT_EQ(s->column_int64(1).error().text(), "invalid column type Text at index: 1, name: b");
  EXPECT_EQ(s->column_text(2).error().text(), "invalid column type Blob at index: 2, name: c");
  EXPECT_EQ(s->column_text(3).error().text(), "conversion error from type Text at index: 3, invalid UTF-8");
  EXPECT_EQ(s->column_int_in(4, 0, 255).error().text(), "integer value 300 out of range at index: 4, name: e");
  EXPECT_EQ(s->column_opt_int64(5).error().text(), "invalid column type Real at index: 5, name: f");
  EXPECT_EQ(s->column_enum<RunMode>(1).error().text(),
            "conversion error from type Text at index: 1, invalid RunMode value \"x\"");
  EXPECT_EQ(s->column_enum<RunMode>(0).error().text(), "invalid column type Null at index: 0, name: a");
  EXPECT_EQ(*s->column_opt_text(0), std::nullopt);
  EXPECT_EQ(*s->column_blob(2), std::vector<uint8_t>{0xff});
}

TEST(Statement, SqliteErrorsCarrySqlitesMessage) {
  Connection c = memory();
  auto bad = c.prepare("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "state database error: near \"SELEC\": syntax error");
  ASSERT_TRUE(c.exec("CREATE TABLE t (k PRIMARY KEY); INSERT INTO t VALUES (1)"));
  auto dup = c.exec("INSERT INTO t VALUES (1)");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().text(), "UNIQUE constraint failed: t.k");
}

}  // namespace
}  // namespace state::sqlite
