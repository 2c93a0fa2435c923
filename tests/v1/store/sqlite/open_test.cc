// Opening SQLite stores: pool sizes, tables, and the read-only opening.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "v1/store/error_helpers.h"
#include "v1/store/sqlite/table_definitions.h"

namespace v1::store::sqlite {
namespace {

using store::testing::event_name;
namespace fs = std::filesystem;

Rows table_names(SqliteStore& store) {
  auto r = store.query("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid", {});
  EXPECT_TRUE(r);
  return r ? *r : Rows{};
}

TEST(SqliteOpen, PoolSizes) {
  tw::testing::TempDir dir;
  struct Case {
    std::optional<uint32_t> workers, max_connections;
    uint32_t workers_used;
    std::size_t connections;
  } cases[] = {{2, std::nullopt, 4, 4}, {32, std::nullopt, 32, 16}, {2, 0, 4, 1}, {2, 100, 4, 100}};
  for (const Case& c : cases) {
    SqliteSettings s = tw::testing::sqlite_settings<SqliteStore>(dir / "pool.sqlite");
    s.pool_workers = c.workers;
    s.pool_max_connections = c.max_connections;
    auto store = SqliteStore::open(s);
    ASSERT_TRUE(store) << store.error();
    EXPECT_EQ((*store)->workers(), c.workers_used);
    EXPECT_EQ((*store)->max_connections(), c.connections);
  }
}

TEST(SqliteOpen, CreatesTwentySixTablesOnceInSubspaceOrder) {
  tw::testing::TempDir dir;
  auto store = tw::testing::open_sqlite_with_tables<SqliteStore>(dir / "t.sqlite");
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->create_tables());  // a second call changes nothing
  Rows names = table_names(*store);
  ASSERT_EQ(names.size(), 26u);
  std::string order;
  for (const Row& r : names) order += std::get<std::string>(r.at(0));
  EXPECT_EQ(order, "abcdefghijklnopqrstvwxzmyu");
}

TEST(SqliteOpen, ConnectionSetUp) {
  tw::testing::TempDir dir;
  auto store = tw::testing::open_sqlite_with_tables<SqliteStore>(dir / "p.sqlite");
  ASSERT_TRUE(store);
  auto one = [&](const char* sql) {
    auto r = store->query(sql, {});
    EXPECT_TRUE(r && r->size() == 1);
    return r && !r->empty() ? r->front().at(0) : Value{};
  };
  EXPECT_EQ(one("PRAGMA journal_mode"), Value(std::string("wal")));
  EXPECT_EQ(one("PRAGMA synchronous"), Value(int64_t{2}));
  EXPECT_EQ(one("PRAGMA busy_timeout"), Value(int64_t{30000}));
}

TEST(SqliteOpen, TableDefinitions) {
  EXPECT_EQ(create_table_statement(SqlDialect::Sqlite, 'a'),
            "CREATE TABLE IF NOT EXISTS a (k BLOB PRIMARY KEY, v BLOB NOT NULL)");
  EXPECT_EQ(create_table_statement(SqlDialect::Sqlite, 'b'), "CREATE TABLE IF NOT EXISTS b (k BLOB PRIMARY KEY)");
  EXPECT_EQ(create_table_statement(SqlDialect::Sqlite, 'n'),
            "CREATE TABLE IF NOT EXISTS n (k BLOB PRIMARY KEY, v INTEGER NOT NULL DEFAULT 0)");
  EXPECT_EQ(create_table_statement(SqlDialect::Postgres, 'c'),
            "CREATE TABLE IF NOT EXISTS c (k BYTEA PRIMARY KEY, v BYTEA NOT NULL) WITH (fillfactor = 85)");
  EXPECT_EQ(create_table_statement(SqlDialect::Postgres, 'i'), "CREATE TABLE IF NOT EXISTS i (k BYTEA PRIMARY KEY)");
  EXPECT_EQ(create_table_statement(SqlDialect::Postgres, 'n'),
            "CREATE TABLE IF NOT EXISTS n (k BYTEA PRIMARY KEY, v BIGINT NOT NULL DEFAULT 0) WITH (fillfactor = 60)");
  EXPECT_EQ(create_table_statement(SqlDialect::Mysql, 'p'),
            "CREATE TABLE IF NOT EXISTS p (k VARBINARY(255) NOT NULL, v MEDIUMBLOB NOT NULL, PRIMARY KEY (k)) "
            "ENGINE=InnoDB");
  EXPECT_EQ(create_table_statement(SqlDialect::Mysql, 't'),
            "CREATE TABLE IF NOT EXISTS t (k VARBINARY(255) NOT NULL, v LONGBLOB NOT NULL, PRIMARY KEY (k)) "
            "ENGINE=InnoDB");
  EXPECT_EQ(create_table_statement(SqlDialect::Mysql, 'b'),
            "CREATE TABLE IF NOT EXISTS b (k VARBINARY(767) NOT NULL, PRIMARY KEY (k)) ENGINE=InnoDB");
  EXPECT_EQ(create_table_statement(SqlDialect::Mysql, 'n'),
            "CREATE TABLE IF NOT EXISTS n (k VARBINARY(255) NOT NULL, v BIGINT NOT NULL DEFAULT 0, PRIMARY KEY (k)) "
            "ENGINE=InnoDB");
  EXPECT_FALSE(has_table(SqlDialect::Postgres, 'm'));
  EXPECT_FALSE(has_table(SqlDialect::Mysql, 'z'));
  EXPECT_TRUE(has_table(SqlDialect::Sqlite, 'z'));
}

// A store with one value, one counter and one blob, closed again.
fs::path make_store(const fs::path& path) {
  auto store = tw::testing::open_sqlite_with_tables<SqliteStore>(path);
  EXPECT_TRUE(store);
  WriteBatch b;
  b.set(Raw{{1}, 'u'}, Bytes{0, 0, 1, 2});
  b.push_value(Raw{{1}, 'n'}, OpAdd{7}, 8);
  EXPECT_TRUE(Store(store).commit(b));
  EXPECT_TRUE(store->put_blob(Bytes{'b'}, Bytes{1, 2, 3}));
  return path;
}

TEST(SqliteReadOnly, ReadsWorkWritesAndDeletesFail) {
  tw::testing::TempDir dir;
  const fs::path path = make_store(dir / "ro.sqlite");
  auto opened = SqliteStore::open_read_only(tw::testing::sqlite_settings<SqliteStore>(path));
  ASSERT_TRUE(opened) << opened.error();
  auto& ro = **opened;
  Store store(*opened);
  EXPECT_TRUE(ro.read_only());
  EXPECT_EQ(**store.get_u32(RawKey{{1}, 'u'}), 258u);
  EXPECT_EQ(*ro.get_counter('n', Bytes{1}), 7);
  EXPECT_EQ(**ro.get_blob(Bytes{'b'}, 0, std::numeric_limits<uint64_t>::max()), (Bytes{1, 2, 3}));

  WriteBatch b;
  b.set(Raw{{2}, 'u'}, Bytes{1});
  auto write = store.commit(b);
  ASSERT_FALSE(write);
  EXPECT_EQ(event_name(write.error()), "store.sqlite-error");
  auto del = ro.delete_range('u', Bytes{}, Bytes{0xFF});
  ASSERT_FALSE(del);
  EXPECT_EQ(event_name(del.error()), "store.sqlite-error");
  auto put = ro.put_blob(Bytes{'c'}, Bytes{1});
  ASSERT_FALSE(put);
  EXPECT_EQ(event_name(put.error()), "store.sqlite-error");
  auto drop = ro.delete_blob(Bytes{'b'});
  ASSERT_FALSE(drop);
  EXPECT_EQ(event_name(drop.error()), "store.sqlite-error");
  EXPECT_TRUE(*ro.exists('u', Bytes{1}));
  EXPECT_EQ(ro.max_connections(), 4u);
}

TEST(SqliteReadOnly, RefusedOpenings) {
  tw::testing::TempDir dir;
  const fs::path path = make_store(dir / "db.sqlite");
  auto refused = [](const fs::path& p) {
    auto r = SqliteStore::open_read_only(tw::testing::sqlite_settings<SqliteStore>(p));
    return r ? std::string("opened") : r.error();
  };
  const std::string missing = (dir / "missing.sqlite").string();
  EXPECT_EQ(refused(missing), "SQLite database " + missing + " not found");
  EXPECT_EQ(refused(dir.path()), "SQLite database " + dir.path().string() + " not found");

  std::ofstream(path.string() + "-journal").put('x');
  EXPECT_EQ(refused(path), "SQLite database " + path.string() +
                               " has a -journal file that was not checkpointed; stop every server using it so it "
                               "closes cleanly");
  std::ofstream(path.string() + "-wal").flush();  // empty, and named first
  EXPECT_EQ(refused(path), "SQLite database " + path.string() +
                               " has a -wal file that was not checkpointed; stop every server using it so it closes "
                               "cleanly");
}

TEST(SqliteReadOnly, LinksAndUriCharacters) {
  tw::testing::TempDir dir;
  const fs::path real = make_store(dir / "we?ird#na%me.sqlite");
  const fs::path link = dir / "link.sqlite";
  fs::create_symlink(real, link);
  for (const fs::path& p : {real, link}) {
    auto opened = SqliteStore::open_read_only(tw::testing::sqlite_settings<SqliteStore>(p));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE(*(*opened)->exists('u', Bytes{1}));
  }
  // The checks look beside the resolved file; the message shows the link.
  std::ofstream(real.string() + "-wal").flush();
  auto r = SqliteStore::open_read_only(tw::testing::sqlite_settings<SqliteStore>(link));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "SQLite database " + link.string() +
                           " has a -wal file that was not checkpointed; stop every server using it so it closes "
                           "cleanly");
}

}  // namespace
}  // namespace v1::store::sqlite
