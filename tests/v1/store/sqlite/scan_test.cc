// Range scans of the SQLite back end.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "v1/store/error_helpers.h"

namespace v1::store::sqlite {
namespace {

using store::testing::event_name;
using store::testing::text_of;
using Pairs = std::vector<std::pair<Bytes, Bytes>>;

class SqliteScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // A table whose value column admits NULL, made before the store's own.
    tw::testing::exec_sql(path_, "CREATE TABLE x (k BLOB PRIMARY KEY, v)");
    backend_ = tw::testing::open_sqlite_with_tables<SqliteStore>(path_);
    ASSERT_TRUE(backend_);
    store_ = Store(backend_);
    WriteBatch b;
    for (uint8_t k = 1; k <= 10; ++k) b.set(Raw{{k}, 't'}, Bytes{static_cast<uint8_t>(100 + k)});
    ASSERT_TRUE(store_.commit(b));
  }

  static IterateParams range(uint8_t subspace, Bytes begin, Bytes end) {
    IterateParams p;
    p.subspace = subspace;
    p.begin = std::move(begin);
    p.end = std::move(end);
    return p;
  }

  Result<void> scan(const IterateParams& p, Pairs& out, int stop_at = 0) {
    return store_.iterate(p, [&](ByteView k, ByteView v) -> Result<bool> {
      out.emplace_back(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
      return stop_at == 0 || static_cast<int>(out.size()) < stop_at;
    });
  }

  tw::testing::TempDir dir_;
  std::filesystem::path path_ = dir_ / "store.sqlite";
  std::shared_ptr<SqliteStore> backend_;
  Store store_;
};

TEST_F(SqliteScan, LimitsBoundsAndDirection) {
  struct Case {
    std::string name;
    Bytes begin, end;
    std::optional<std::size_t> limit;
    bool ascending;
    std::vector<uint8_t> keys;
  } cases[] = {
      {"limit 0 reads nothing", {1}, {10}, 0, true, {}},
      {"limit 1", {1}, {10}, 1, true, {1}},
      {"limit 1 descending", {1}, {10}, 1, false, {10}},
      {"limit 3 gives the first three", {1}, {10}, 3, true, {1, 2, 3}},
      {"begin after end", {5}, {4}, std::nullopt, true, {}},
      {"begin equal to end", {4}, {4}, std::nullopt, true, {4}},
      {"descending", {2}, {5}, std::nullopt, false, {5, 4, 3, 2}},
      {"empty begin starts at the smallest key", {}, {2}, std::nullopt, true, {1, 2}},
  };
  for (const Case& c : cases) {
    IterateParams p = range('t', c.begin, c.end);
    p.limit = c.limit;
    p.ascending = c.ascending;
    Pairs out;
    ASSERT_TRUE(scan(p, out)) << c.name;
    std::vector<uint8_t> keys;
    for (auto& [k, v] : out) {
      keys.push_back(k.at(0));
      EXPECT_EQ(v, Bytes{static_cast<uint8_t>(100 + k[0])}) << c.name;
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST_F(SqliteScan, KeysOnlyScanHandsEmptyValues) {
  IterateParams p = range('t', {1}, {2});
  p.values = false;
  Pairs out;
  ASSERT_TRUE(scan(p, out));
  EXPECT_EQ(out, (Pairs{{{1}, {}}, {{2}, {}}}));
}

TEST_F(SqliteScan, CountersArriveAsEightBytesLittleEndian) {
  WriteBatch b;
  b.push_value(Raw{{1}, 'n'}, OpAdd{1}, 8);
  b.push_value(Raw{{2}, 'n'}, OpAdd{0x0102}, 8);
  ASSERT_TRUE(store_.commit(b));
  Pairs out;
  ASSERT_TRUE(scan(range('n', {}, {0xFF}), out));
  EXPECT_EQ(out, (Pairs{{{1}, {1, 0, 0, 0, 0, 0, 0, 0}}, {{2}, {2, 1, 0, 0, 0, 0, 0, 0}}}));
}

TEST_F(SqliteScan, CallbackStopsOrFails) {
  Pairs out;
  ASSERT_TRUE(scan(range('t', {1}, {10}), out, 1));
  EXPECT_EQ(out.size(), 1u);

  int calls = 0;
  auto r = store_.iterate(range('t', {1}, {10}), [&](ByteView, ByteView) -> Result<bool> {
    if (++calls == 3) return std::unexpected(Error(trc::StoreEvent::DataCorruption).details("third"));
    return true;
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(event_name(r.error()), "store.data-corruption");
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "third");
}

TEST_F(SqliteScan, ColumnsOfTheWrongTypeFail) {
  tw::testing::exec_sql(path_, "INSERT INTO x VALUES (x'01', NULL)");
  Pairs out;
  auto r = scan(range('x', {1}, {1}), out);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "Invalid type");

  tw::testing::exec_sql(path_, "INSERT INTO n VALUES (x'09', 1.5)");
  r = scan(range('n', {9}, {9}), out);
  ASSERT_FALSE(r);
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "Invalid column type Real at index: 1, name: v");
}

TEST_F(SqliteScan, ValuesOfAKeyOnlyTableFailToPrepare) {
  Pairs out;
  auto r = scan(range('b', {}, {0xFF}), out);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "no such column: v");
}

TEST_F(SqliteScan, MultiRangeReadUsesTheFirstRangeForSubspaceAndValues) {
  std::vector<IterateParams> ranges{range('t', {2}, {3}), range('t', {1}, {1}), range('t', {3}, {4})};
  ranges[0].values = false;
  Pairs out;
  ASSERT_TRUE(backend_->read_ranges(ranges, [&](ByteView k, ByteView v) -> Result<bool> {
    out.emplace_back(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
    return true;
  }));
  EXPECT_EQ(out, (Pairs{{{2}, {}}, {{3}, {}}, {{1}, {}}, {{3}, {}}, {{4}, {}}}));
}

TEST(SqliteScanPermits, AScanInsideAScanTakesNoSecondPermit) {
  // Every blocking permit (4 per worker, at least 4 workers: 16) is held by
  // an outer scan whose callback then scans the same store. A scan nested on
  // its own thread runs without a second permit, so none of them waits.
  tw::testing::TempDir dir;
  SqliteSettings s = tw::testing::sqlite_settings<SqliteStore>(dir / "store.sqlite");
  s.pool_workers = 1;
  s.pool_max_connections = 64;
  auto opened = SqliteStore::open(s);
  ASSERT_TRUE(opened);
  std::shared_ptr<SqliteStore> store = *opened;
  ASSERT_TRUE(store->create_tables());
  WriteBatch b;
  b.set(Raw{{1}, 't'}, Bytes{1});
  ASSERT_TRUE(Store(store).commit(b));

  constexpr int kScans = 16;
  IterateParams p;
  p.subspace = 't';
  p.end = {0xFF};
  std::barrier all_inside(kScans);
  std::atomic<int> nested{0};
  std::promise<void> finished;
  std::thread runner([&] {
    std::vector<std::jthread> scans;
    for (int i = 0; i < kScans; ++i) {
      scans.emplace_back([&] {
        auto outer = store->iterate(p, [&](ByteView, ByteView) -> Result<bool> {
          all_inside.arrive_and_wait();
          auto inner = store->iterate(p, [&](ByteView, ByteView) -> Result<bool> { return true; });
          if (inner) ++nested;
          return true;
        });
        EXPECT_TRUE(outer);
      });
    }
    scans.clear();
    finished.set_value();
  });
  if (finished.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "nested scans wait on permits their own callers hold";
    std::_Exit(1);  // the scans can never end; nothing else can run
  }
  runner.join();
  EXPECT_EQ(nested.load(), kScans);
}

}  // namespace
}  // namespace v1::store::sqlite
