// The range scan on SQLite beyond the shared cases: limits, keys only,
// column types, and tables without a value column.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "v016/store/sqlite/statements.h"

namespace v016::store::sqlite {
namespace {

using tw::testing::exec_sql;
using tw::testing::open_sqlite_with_tables;
using v016::store::testing::context_keys;
using v016::store::testing::event_name;
using v016::store::testing::text_of;

TEST(SqliteScanText, FourShapesWithTheirLimitClause) {
  EXPECT_EQ(*scan_sql('p', true, true, true, 5), "SELECT k, v FROM p WHERE k >= ? AND k <= ? ORDER BY k ASC LIMIT 1");
  EXPECT_EQ(*scan_sql('p', false, false, true, std::nullopt),
            "SELECT k FROM p WHERE k >= ? AND k <= ? ORDER BY k DESC LIMIT 1");
  EXPECT_EQ(*scan_sql('l', true, true, false, 0), "SELECT k, v FROM l WHERE k >= ? AND k <= ? ORDER BY k ASC LIMIT 0");
  EXPECT_EQ(*scan_sql('l', false, false, false, std::nullopt), "SELECT k FROM l WHERE k >= ? AND k <= ? ORDER BY k DESC");
  EXPECT_FALSE(scan_sql(';', false, false, false, std::nullopt));
}

class SqliteScan : public ::testing::Test {
 protected:
  tw::testing::TempDir dir;
  std::shared_ptr<SqliteStore> backend = open_sqlite_with_tables<SqliteStore>(dir / "s.db");

  void sql(const std::string& text) { exec_sql(dir / "s.db", text); }

  // Keys and values the scan delivers, or its error.
  Result<std::vector<std::pair<Bytes, Bytes>>> scan(ScanRange range) {
    std::vector<std::pair<Bytes, Bytes>> rows;
    auto r = backend->iterate(range, [&](ByteView k, ByteView v) -> Result<bool> {
      rows.emplace_back(Bytes(k.begin(), k.end()), Bytes(v.begin(), v.end()));
      return true;
    });
    if (!r) return std::unexpected(std::move(r.error()));
    return rows;
  }
  static ScanRange range(uint8_t table, bool values = true) { return ScanRange{table, {}, Bytes(4, 0xFF), false, true, values, std::nullopt}; }
};

TEST_F(SqliteScan, LimitZeroDeliversNothingAndKeysOnlyGivesEmptyValues) {
  sql("INSERT INTO t VALUES (x'01', x'0A'), (x'02', 'tx'), (x'03', x'')");
  ScanRange none = range('t');
  none.limit = 0;
  EXPECT_TRUE(scan(none)->empty());
  auto keys = scan(range('t', false));
  ASSERT_TRUE(keys);
  EXPECT_EQ(*keys, (std::vector<std::pair<Bytes, Bytes>>{{{1}, {}}, {{2}, {}}, {{3}, {}}}));
  // A TEXT value is handed on as its bytes.
  auto values = scan(range('t'));
  ASSERT_TRUE(values);
  EXPECT_EQ((*values)[1].second, (Bytes{'t', 'x'}));
}

TEST_F(SqliteScan, ColumnsOfAnotherTypeEndTheScan) {
  sql("INSERT INTO t VALUES (x'01', x'0A'), (x'02', 7); INSERT INTO n VALUES (x'00000001', 3)");
  std::size_t delivered = 0;
  auto r = backend->iterate(range('t'), [&](ByteView, ByteView) -> Result<bool> {
    ++delivered;
    return true;
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(delivered, 1u);
  EXPECT_EQ(event_name(r.error()), "store.sqlite-error");
  EXPECT_EQ(context_keys(r.error()), std::vector<std::string>{"reason"});
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "Invalid type");
  // Counters hold integers: keys only works, values do not.
  EXPECT_EQ(scan(range('n', false))->size(), 1u);
  EXPECT_FALSE(scan(range('n')));
}

TEST_F(SqliteScan, ValuesOverAKeyOnlyTableFailToPrepare) {
  sql("INSERT INTO b VALUES (x'01')");
  auto r = scan(range('b'));
  ASSERT_FALSE(r);
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "no such column: v");
  EXPECT_EQ(scan(range('b', false))->size(), 1u);
}

TEST_F(SqliteScan, ConcurrentScansShareTheWorkerBound) {
  sql("INSERT INTO t VALUES (x'01', x'0A'), (x'02', x'0B')");
  std::vector<std::thread> threads;
  std::atomic<int> rows{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 20; ++j) {
        auto r = scan(range('t'));
        if (r) rows += static_cast<int>(r->size());
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(rows.load(), 8 * 20 * 2);
}

}  // namespace
}  // namespace v016::store::sqlite
