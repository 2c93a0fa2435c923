// The lookup query of the SQLite back end.
#include <gtest/gtest.h>

#include <string>

#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "v1/store/error_helpers.h"

namespace v1::store::sqlite {
namespace {

using store::testing::event_name;
using store::testing::text_of;

class SqliteQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::testing::exec_sql(path_,
                      "CREATE TABLE odd (a, b); INSERT INTO odd VALUES (1, NULL), (2.5, ''), (x'', 'ok'), "
                      "(CAST(x'61FF62' AS TEXT), x'0102');");
    backend_ = tw::testing::open_sqlite_with_tables<SqliteStore>(path_);
    ASSERT_TRUE(backend_);
  }

  Result<Rows> query(std::string sql, std::vector<Value> params = {}) { return backend_->query(sql, std::move(params)); }

  tw::testing::TempDir dir_;
  std::filesystem::path path_ = dir_ / "store.sqlite";
  std::shared_ptr<SqliteStore> backend_;
};

TEST_F(SqliteQuery, ColumnsBecomeTypedValues) {
  auto r = query("SELECT a, b FROM odd ORDER BY rowid");
  ASSERT_TRUE(r);
  const Rows expected{
      {int64_t{1}, std::monostate{}},
      {2.5, std::string()},
      {Bytes{}, std::string("ok")},
      {std::string("a\xEF\xBF\xBD" "b"), Bytes{1, 2}},
  };
  EXPECT_EQ(*r, expected);
  auto none = query("SELECT a FROM odd WHERE 0");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(SqliteQuery, ArgumentsBindByType) {
  auto r = query("SELECT count(*) FROM odd WHERE a = ?", {true});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Rows{{int64_t{1}}}));
  r = query("SELECT count(*) FROM odd WHERE a = ?", {Bytes{}});  // a zero-length blob, not NULL
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Rows{{int64_t{1}}}));
  r = query("SELECT count(*) FROM odd WHERE b = ?", {std::string()});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Rows{{int64_t{1}}}));
  r = query("SELECT ?, ?", {std::monostate{}, 1.5});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Rows{{std::monostate{}, 1.5}}));
}

TEST_F(SqliteQuery, WrongNumberOfArguments) {
  struct Case {
    std::vector<Value> args;
    std::string reason;
  } cases[] = {
      {{}, "Wrong number of parameters passed to query. Got 0, needed 1"},
      {{int64_t{1}, int64_t{2}}, "Wrong number of parameters passed to query. Got 2, needed 1"},
      {{int64_t{1}, int64_t{2}, int64_t{3}}, "Wrong number of parameters passed to query. Got 2, needed 1"},
  };
  for (const Case& c : cases) {
    auto r = query("SELECT ?", c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
    EXPECT_EQ(text_of(r.error(), trc::Key::Reason), c.reason);
  }
}

TEST_F(SqliteQuery, FailuresReturnNoRows) {
  auto r = query("SELECT missing FROM odd");
  ASSERT_FALSE(r);
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "no such column: missing");
  // A step that fails after rows were read.
  r = query("SELECT CASE WHEN rowid < 4 THEN rowid ELSE abs(-9223372036854775807 - 1) END FROM odd ORDER BY rowid");
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "integer overflow");
}

TEST_F(SqliteQuery, TablesOfTheStore) {
  auto r = query("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 27u);
}

}  // namespace
}  // namespace v1::store::sqlite
