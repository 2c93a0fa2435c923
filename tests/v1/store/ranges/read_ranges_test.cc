#include "v1/store/ranges/read_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/postgres/test_database.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store::ranges {
namespace {

using Pairs = std::vector<std::pair<Bytes, Bytes>>;

IterateParams range(uint8_t subspace, Bytes begin, Bytes end, bool values = true) {
  IterateParams p;
  p.subspace = subspace;
  p.begin = std::move(begin);
  p.end = std::move(end);
  p.values = values;
  return p;
}

void put(const Store& store, uint8_t subspace, Bytes key, Bytes value) {
  WriteBatch b;
  b.set(Raw{std::move(key), subspace}, std::move(value));
  ASSERT_TRUE(store.commit(b));
}

struct Collect {
  Pairs pairs;
  int stop_after = -1;
  RangeSink sink() {
    return [this](ByteView k, ByteView v) -> Result<bool> {
      pairs.emplace_back(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
      return stop_after < 0 || static_cast<int>(pairs.size()) < stop_after;
    };
  }
};

class ReadRanges : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == StoreKind::Sqlite) {
      sqlite::SqliteSettings s;
      s.path = (dir_ / "store.sqlite").string();
      s.pool_workers = 1;
      auto opened = sqlite::SqliteStore::open(s);
      ASSERT_TRUE(opened) << opened.error();
      ASSERT_TRUE((*opened)->create_tables());
      store_ = Store(*opened);
    } else if (GetParam() == StoreKind::Postgres) {
      db_ = std::make_unique<postgres::testing::TestDatabase>();
      if (db_->missing) {
        if (tw::testing::in_ci()) FAIL() << *db_->missing;
        GTEST_SKIP() << *db_->missing;
      }
      store_ = Store(db_->open_with_tables());
    } else {
      store_ = Store(EphemeralStore::create());
    }
    for (uint8_t k = 1; k <= 6; ++k) put(store_, 't', {k}, {static_cast<uint8_t>(10 * k)});
  }

  tw::testing::TempDir dir_;
  std::unique_ptr<postgres::testing::TestDatabase> db_;
  Store store_;
};

TEST_P(ReadRanges, RangesArriveInListOrderEachAscendingAndWhole) {
  std::vector<IterateParams> list{range('t', {5}, {6}), range('t', {1}, {2}), range('t', {2}, {3})};
  list[0].ascending = false;  // not honoured
  list[1].limit = 1;          // not honoured
  Collect c;
  ASSERT_TRUE(read_ranges(store_, list, c.sink()));
  EXPECT_EQ(c.pairs, (Pairs{{{5}, {50}}, {{6}, {60}}, {{1}, {10}}, {{2}, {20}}, {{2}, {20}}, {{3}, {30}}}));
}

TEST_P(ReadRanges, EmptyRangesContributeNothing) {
  Collect c;
  ASSERT_TRUE(read_ranges(store_, {range('t', {4}, {3}), range('t', {9}, {9}), range('t', {4}, {4})}, c.sink()));
  EXPECT_EQ(c.pairs, (Pairs{{{4}, {40}}}));
}

TEST_P(ReadRanges, SinkStopEndsEveryRange) {
  Collect c;
  c.stop_after = 1;
  ASSERT_TRUE(read_ranges(store_, {range('t', {1}, {2}), range('t', {3}, {4})}, c.sink()));
  EXPECT_EQ(c.pairs, (Pairs{{{1}, {10}}}));
}

TEST_P(ReadRanges, SinkErrorEndsTheReadWithItsLocation) {
  auto r = read_ranges(store_, {range('t', {1}, {6})}, [](ByteView, ByteView) -> Result<bool> {
    return std::unexpected(Error(trc::StoreEvent::DataCorruption));
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().event_type().name(), "store.data-corruption");
  ASSERT_EQ(r.error().event().keys.size(), 1u);
  EXPECT_EQ(r.error().event().keys[0].first, trc::Key::CausedBy);
}

TEST_P(ReadRanges, KeysOnlyOnSqlStoresStoredValuesInMemory) {
  Collect c;
  ASSERT_TRUE(read_ranges(store_, {range('t', {1}, {1}, false), range('t', {2}, {2}, true)}, c.sink()));
  // The SQL back ends take the values flag of the first range for all.
  const bool sql = GetParam() != StoreKind::InMemory;
  const Bytes first = sql ? Bytes{} : Bytes{10};
  const Bytes second = sql ? Bytes{} : Bytes{20};
  EXPECT_EQ(c.pairs, (Pairs{{{1}, first}, {{2}, second}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadRanges,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::InMemory, StoreKind::Postgres),
                         [](const auto& info) { return info.param == StoreKind::Sqlite ? "Sqlite"
                                                       : info.param == StoreKind::InMemory ? "InMemory" : "Postgres"; });

TEST(ReadRangesDispatch, EmptyListTouchesNothingEvenUnconfigured) {
  Store none;
  EXPECT_TRUE(read_ranges(none, {}, [](ByteView, ByteView) -> Result<bool> { return true; }));
  auto r = read_ranges(none, {range('t', {1}, {1})}, [](ByteView, ByteView) -> Result<bool> { return true; });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().event_type().name(), "store.not-configured");
  EXPECT_EQ(r.error().event().keys.size(), 1u);
}

TEST(ReadRangesInMemory, EveryRangeSeesTheViewTheReadStartedWith) {
  // A write that lands while the first range is read (here: from the sink)
  // changes keys of both ranges; neither range sees it.
  Store store(EphemeralStore::create());
  for (uint8_t k : {1, 2, 5, 6}) put(store, 't', {k}, {k});
  Pairs pairs;
  bool wrote = false;
  auto r = read_ranges(store, {range('t', {1}, {2}), range('t', {4}, {7})}, [&](ByteView k, ByteView v) -> Result<bool> {
    pairs.emplace_back(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
    if (!wrote) {
      wrote = true;
      WriteBatch b;
      b.set(Raw{{4}, 't'}, Bytes{0x44});
      b.set(Raw{{6}, 't'}, Bytes{0x66});
      b.clear(Raw{{2}, 't'});
      EXPECT_TRUE(store.commit(b));
    }
    return true;
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(pairs, (Pairs{{{1}, {1}}, {{2}, {2}}, {{5}, {5}}, {{6}, {6}}}));
  // The write itself landed.
  Pairs after;
  ASSERT_TRUE(read_ranges(store, {range('t', {1}, {7})}, [&](ByteView k, ByteView v) -> Result<bool> {
    after.emplace_back(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
    return true;
  }));
  EXPECT_EQ(after, (Pairs{{{1}, {1}}, {{4}, {0x44}}, {{5}, {5}}, {{6}, {0x66}}}));
}

TEST(ReadRangesSqlite, CountersArriveAsEightBytesLittleEndian) {
  tw::testing::TempDir dir;
  sqlite::SqliteSettings s;
  s.path = (dir / "c.sqlite").string();
  auto opened = sqlite::SqliteStore::open(s);
  ASSERT_TRUE(opened);
  ASSERT_TRUE((*opened)->create_tables());
  Store store(*opened);
  WriteBatch b;
  b.push_value(Raw{{7}, 'n'}, OpAdd{5}, 8);
  ASSERT_TRUE(store.commit(b));
  Collect c;
  ASSERT_TRUE(read_ranges(store, {range('n', {7}, {7})}, c.sink()));
  EXPECT_EQ(c.pairs, (Pairs{{{7}, {5, 0, 0, 0, 0, 0, 0, 0}}}));
}

}  // namespace
}  // namespace v1::store::ranges
