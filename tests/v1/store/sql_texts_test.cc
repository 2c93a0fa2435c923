#include <gtest/gtest.h>

#include "v1/store/sql_texts.h"

namespace v1::store {
namespace {

TEST(SqliteStatementTable, TextsAndOrder) {
  const auto t = SqliteStatementTable::build();
  std::size_t count = 0;
  for (const auto& row : t.rows()) count += row.size();
  EXPECT_EQ(count, 468u);
  EXPECT_EQ(t.rows().front()[0], "SELECT v FROM a WHERE k = ?");
  EXPECT_EQ(t.rows().back()[17], "SELECT k, v FROM u WHERE k >= ? AND k <= ? ORDER BY k DESC LIMIT 1");
  EXPECT_EQ(t.row_of('m'), 23u);
  EXPECT_EQ(t.row_of('n'), 12u);
  // The counter sums saturate at the 64-bit range rather than turning into
  // REAL (the conformance suite checks the outcome).
  EXPECT_EQ(t.text('n', 7),
            "INSERT INTO n (k, v) VALUES (?1, ?2) ON CONFLICT(k) DO UPDATE SET v = "
            "CASE WHEN excluded.v > 0 AND v > 9223372036854775807 - excluded.v THEN 9223372036854775807 "
            "WHEN excluded.v < 0 AND v < -9223372036854775807 - 1 - excluded.v THEN -9223372036854775807 - 1 "
            "ELSE v + excluded.v END RETURNING v");
  EXPECT_EQ(t.text('x', 8), "DELETE FROM x WHERE k >= ? AND k < ?");
  EXPECT_EQ(t.text('p', 10), "SELECT k FROM p WHERE k >= ? AND k <= ? ORDER BY k ASC");
  EXPECT_EQ(t.text('p', 13), "SELECT k, v FROM p WHERE k >= ? AND k <= ? ORDER BY k DESC");
  EXPECT_EQ(t.text('p', 14), "SELECT k FROM p WHERE k >= ? AND k <= ? ORDER BY k ASC LIMIT 1");
}

TEST(MysqlMultiRange, Texts) {
  EXPECT_EQ(mysql::multi_range_query('x', 1, false), "SELECT k FROM x WHERE (k >= ? AND k <= ?) ORDER BY k ASC");
  EXPECT_EQ(mysql::multi_range_query('x', 2, true),
            "SELECT k, v FROM x WHERE (k >= ? AND k <= ?) OR (k >= ? AND k <= ?) ORDER BY k ASC");
}

TEST(PostgresMultiRange, Texts) {
  EXPECT_EQ(postgres::multi_range_query('b', true, 1), "SELECT k, v FROM b WHERE (k >= $1 AND k <= $2) ORDER BY k ASC");
  EXPECT_EQ(postgres::multi_range_query('x', false, 3),
            "SELECT k FROM x WHERE (k >= $1 AND k <= $2) OR (k >= $3 AND k <= $4) OR (k >= $5 AND k <= $6) "
            "ORDER BY k ASC");
}

TEST(AdvanceRangeStart, MovesTheBeginOfTheRangeHoldingTheKey) {
  std::vector<std::pair<Bytes, Bytes>> ranges{{{1}, {3}}, {{5}, {7}}};
  std::size_t pos = 0;
  EXPECT_TRUE(sql::advance_range_start(ranges, pos, Bytes{2}));
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(ranges[0].first, Bytes{2});
  EXPECT_FALSE(sql::advance_range_start(ranges, pos, Bytes{4}));
  EXPECT_EQ(pos, 1u);
  EXPECT_TRUE(sql::advance_range_start(ranges, pos, Bytes{6}));
  EXPECT_FALSE(sql::advance_range_start(ranges, pos, Bytes{9}));
  EXPECT_EQ(pos, 2u);
}

TEST(SortReadKeys, ByteOrderShorterFirst) {
  const Bytes buffer{0x61, 0x62, 0x61, 0xFF, 0x10};
  const std::vector<std::pair<std::size_t, std::size_t>> entries{{0, 2}, {2, 3}, {3, 5}, {4, 9}};
  std::vector<std::size_t> idx{0, 1, 2, 3};
  postgres::sort_read_keys(idx, buffer, entries);
  EXPECT_EQ(idx, (std::vector<std::size_t>{3, 1, 0, 2}));  // empty, a, ab, FF 10
}

}  // namespace
}  // namespace v1::store
