// Point reads, range deletes and blobs of the SQLite back end.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "v1/store/error_helpers.h"

namespace v1::store::sqlite {
namespace {

using store::testing::context_keys;
using store::testing::event_name;

constexpr uint64_t kWhole = std::numeric_limits<uint64_t>::max();

class SqlitePointReads : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::testing::exec_sql(path_, "CREATE TABLE x (k BLOB PRIMARY KEY, v)");
    backend_ = tw::testing::open_sqlite_with_tables<SqliteStore>(path_);
    ASSERT_TRUE(backend_);
  }

  std::optional<Bytes> value(uint8_t subspace, Bytes key) {
    std::optional<Bytes> out;
    auto r = backend_->get(subspace, key, [&](ByteView v) -> Result<void> {
      out = Bytes(v.begin(), v.end());
      return {};
    });
    EXPECT_TRUE(r);
    return out;
  }

  std::vector<Bytes> keys(uint8_t subspace) {
    std::vector<Bytes> out;
    IterateParams p;
    p.subspace = subspace;
    p.end = Bytes(4, 0xFF);
    p.values = false;
    EXPECT_TRUE(backend_->iterate(p, [&](ByteView k, ByteView) -> Result<bool> {
      out.emplace_back(k.begin(), k.end());
      return true;
    }));
    return out;
  }

  tw::testing::TempDir dir_;
  std::filesystem::path path_ = dir_ / "store.sqlite";
  std::shared_ptr<SqliteStore> backend_;
};

TEST_F(SqlitePointReads, MissingKeyAndEmptyKey) {
  EXPECT_FALSE(value('t', {1}));
  EXPECT_FALSE(*backend_->exists('t', Bytes{1}));
  EXPECT_EQ(*backend_->get_counter('n', Bytes{1}), 0);

  tw::testing::exec_sql(path_, "INSERT INTO t VALUES (x'', x'AB')");
  EXPECT_EQ(value('t', {}), Bytes{0xAB});
  EXPECT_TRUE(*backend_->exists('t', Bytes{}));
}

TEST_F(SqlitePointReads, ValueAndCounterColumnTypes) {
  tw::testing::exec_sql(path_,
                    "INSERT INTO x VALUES (x'01', 'text'), (x'02', NULL), (x'03', 7), (x'04', 1.5), (x'05', x'');"
                    "INSERT INTO n VALUES (x'01', 42), (x'02', 'seven'), (x'03', 2.5);");
  EXPECT_EQ(value('x', {1}), (Bytes{'t', 'e', 'x', 't'}));
  EXPECT_EQ(value('x', {5}), Bytes{});
  for (uint8_t k : {2, 3, 4}) {
    auto r = backend_->get('x', Bytes{k}, [](ByteView) -> Result<void> { return {}; });
    ASSERT_FALSE(r) << int(k);
    EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
    EXPECT_EQ(context_keys(r.error()), std::vector<std::string>{"reason"});
  }
  EXPECT_EQ(*backend_->get_counter('n', Bytes{1}), 42);
  for (uint8_t k : {2, 3}) {
    auto r = backend_->get_counter('n', Bytes{k});
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  }
}

TEST_F(SqlitePointReads, IntegerValuesMustHaveTheirWidth) {
  Store store(backend_);
  tw::testing::exec_sql(path_, "INSERT INTO u VALUES (x'01', x'000102'), (x'02', x'0000000102'), (x'03', x'00000102')");
  for (uint8_t k : {1, 2}) {
    auto r = store.get_u32(RawKey{{k}, 'u'});
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  }
  EXPECT_EQ(**store.get_u32(RawKey{{3}, 'u'}), 258u);
}

TEST_F(SqlitePointReads, RangeDeleteIsHalfOpen) {
  tw::testing::exec_sql(path_,
                    "INSERT INTO t VALUES (x'01', x''), (x'0105', x''), (x'02', x''), (x'03', x'');"
                    "INSERT INTO u VALUES (x'01', x''), (x'02', x'');");
  ASSERT_TRUE(backend_->delete_range('t', Bytes{2}, Bytes{2}));  // from equal to to
  ASSERT_TRUE(backend_->delete_range('t', Bytes{3}, Bytes{2}));  // from above to
  ASSERT_TRUE(backend_->delete_range('t', Bytes{}, Bytes{}));    // empty to
  EXPECT_EQ(keys('t').size(), 4u);
  ASSERT_TRUE(backend_->delete_range('t', Bytes{1}, Bytes{2}));  // 01 and 01 05 go, 02 stays
  EXPECT_EQ(keys('t'), (std::vector<Bytes>{{2}, {3}}));
  ASSERT_TRUE(backend_->delete_range('t', Bytes{}, Bytes{3}));  // empty from starts at the smallest
  EXPECT_EQ(keys('t'), (std::vector<Bytes>{{3}}));
  ASSERT_TRUE(backend_->delete_range('t', Bytes{7}, Bytes{9}));  // nothing there
  EXPECT_EQ(keys('u').size(), 2u);                               // other subspaces untouched
}

TEST_F(SqlitePointReads, RangeDeleteOfAMissingTableNamesThePreparation) {
  tw::testing::exec_sql(path_, "DROP TABLE w");
  auto r = backend_->delete_range('w', Bytes{1}, Bytes{2});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(context_keys(r.error()), (std::vector<std::string>{"reason", "causedBy"}));
}

TEST_F(SqlitePointReads, BlobRanges) {
  Bytes ten;
  for (uint8_t i = 0; i < 10; ++i) ten.push_back(i);
  ASSERT_TRUE(backend_->put_blob(Bytes{'a'}, ten));
  ASSERT_TRUE(backend_->put_blob(Bytes{'e'}, Bytes{}));
  struct Case {
    uint64_t start, end;
    Bytes expected;
  } cases[] = {
      {0, kWhole, ten},       {2, 5, {2, 3, 4}}, {8, 100, {8, 9}}, {10, 20, {}},
      {12, kWhole, {}},       {5, 3, {}},        {0, 4, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    auto r = backend_->get_blob(Bytes{'a'}, c.start, c.end);
    ASSERT_TRUE(r && *r) << c.start << ".." << c.end;
    EXPECT_EQ(**r, c.expected) << c.start << ".." << c.end;
  }
  auto empty = backend_->get_blob(Bytes{'e'}, 0, kWhole);
  ASSERT_TRUE(empty && *empty);
  EXPECT_TRUE((*empty)->empty());
  EXPECT_FALSE(*backend_->get_blob(Bytes{'z'}, 0, kWhole));
}

TEST_F(SqlitePointReads, BlobOverwriteAndDelete) {
  ASSERT_TRUE(backend_->put_blob(Bytes{'k'}, Bytes{1}));
  ASSERT_TRUE(backend_->put_blob(Bytes{'k'}, Bytes{2, 2}));
  EXPECT_EQ(**backend_->get_blob(Bytes{'k'}, 0, kWhole), (Bytes{2, 2}));
  EXPECT_EQ(keys('t').size(), 1u);
  EXPECT_TRUE(*backend_->delete_blob(Bytes{'k'}));
  EXPECT_FALSE(*backend_->delete_blob(Bytes{'k'}));
  EXPECT_FALSE(*backend_->get_blob(Bytes{'k'}, 0, kWhole));
}

}  // namespace
}  // namespace v1::store::sqlite

namespace v1::store::sqlite {
namespace {

TEST(SqlitePool, OperationsWaitAtMostTheConnectionTimeout) {
  tw::testing::TempDir dir;
  SqliteSettings s = tw::testing::sqlite_settings<SqliteStore>(dir / "one.sqlite");
  s.pool_max_connections = 1;
  s.connection_timeout = std::chrono::milliseconds(50);
  auto opened = SqliteStore::open(s);
  ASSERT_TRUE(opened);
  auto& store = **opened;
  ASSERT_TRUE(store.create_tables());
  ASSERT_TRUE(store.put_blob(Bytes{1}, Bytes{1}));
  IterateParams p;
  p.subspace = 't';
  p.end = {0xFF};
  // The scan holds the only connection while its callback runs.
  ASSERT_TRUE(store.iterate(p, [&](ByteView, ByteView) -> Result<bool> {
    auto r = store.exists('t', Bytes{1});
    EXPECT_FALSE(r);
    if (!r) {
      EXPECT_EQ(store::testing::event_name(r.error()), "store.sqlite-error");
      EXPECT_EQ(store::testing::text_of(r.error(), trc::Key::Reason), "timed out waiting for connection");
    }
    AssignedIds ids;
    auto w = store.write(BatchChunk{}, ids);
    EXPECT_FALSE(w);
    if (!w) {
      EXPECT_EQ(store::testing::context_keys(w.error()), std::vector<std::string>{"reason"});
    }
    return true;
  }));
  EXPECT_TRUE(*store.exists('t', Bytes{1}));
}

}  // namespace
}  // namespace v1::store::sqlite
