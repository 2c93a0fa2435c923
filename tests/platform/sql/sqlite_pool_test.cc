#include "platform/sql/sqlite_pool.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_dir.h"

namespace platform::sql {
namespace {

SqlitePool::Options options(const std::string& path, std::size_t size) {
  SqlitePool::Options o;
  o.max_size = size;
  o.timeout = std::chrono::milliseconds(50);
  o.open = [path] { return SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate); };
  return o;
}

TEST(SqlitePool, CheckoutWaitsThenTimesOut) {
  tw::testing::TempDir dir;
  auto pool = SqlitePool::build(options((dir / "p.sqlite").string(), 1));
  ASSERT_TRUE(pool) << pool.error();
  {
    auto held = pool->get();
    ASSERT_TRUE(held);
    auto second = pool->get();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "timed out waiting for connection");
  }
  EXPECT_TRUE(pool->get());  // given back
  EXPECT_EQ(pool->open_connections(), 1u);
}

TEST(SqlitePool, TimeoutNamesTheLastOpeningError) {
  tw::testing::TempDir dir;
  const std::string path = (dir / "p.sqlite").string();
  int opened = 0;
  SqlitePool::Options o = options(path, 2);
  o.open = [&]() -> std::expected<std::unique_ptr<SqliteConnection>, SqliteError> {
    if (opened++ == 0) return SqliteConnection::open(path, SqliteConnection::kReadWrite | SqliteConnection::kCreate);
    return std::unexpected(SqliteError{14, "unable to open database file"});
  };
  auto pool = SqlitePool::build(o);
  ASSERT_TRUE(pool);
  auto held = pool->get();
  ASSERT_TRUE(held);
  auto second = pool->get();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "timed out waiting for connection: unable to open database file");
}

TEST(SqlitePool, BuildFailsWhenTheDatabaseCannotOpen) {
  tw::testing::TempDir dir;
  const std::string path = (dir / "missing" / "p.sqlite").string();
  SqlitePool::Options o = options(path, 1);
  auto pool = SqlitePool::build(o);
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error(), "unable to open database file: " + path + ": No such file or directory");
}

TEST(SqliteConnection, StatementsAreCachedByText) {
  tw::testing::TempDir dir;
  auto c = SqliteConnection::open((dir / "c.sqlite").string(), SqliteConnection::kReadWrite | SqliteConnection::kCreate);
  ASSERT_TRUE(c);
  {
    auto s = (*c)->prepare_cached("SELECT ?");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->bind_blob(1, std::span<const uint8_t>()));
    ASSERT_EQ(*s->step(), SqliteStatement::Step::Row);
    EXPECT_EQ(s->column_type(0), SqliteStatement::Type::Blob);  // an empty blob, not NULL
    EXPECT_EQ((*c)->cached_statements(), 0u);                    // borrowed
  }
  EXPECT_EQ((*c)->cached_statements(), 1u);
  auto again = (*c)->prepare_cached("SELECT ?");
  ASSERT_TRUE(again);
  ASSERT_EQ(*again->step(), SqliteStatement::Step::Row);
  EXPECT_EQ(again->column_type(0), SqliteStatement::Type::Null);  // bindings were cleared
  auto bad = (*c)->prepare_cached("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "near \"SELEC\": syntax error");
}

}  // namespace
}  // namespace platform::sql
