// Multi-range reads on PostgreSQL: single keys in pages of 4096 through
// an array parameter, ranges 64 to a statement, several statements in one
// REPEATABLE READ transaction.
#include <gtest/gtest.h>

#include "platform/sql/pg_connection.h"
#include "test_database.h"

namespace v1::store::postgres {
namespace {

using Sizes = std::vector<std::optional<uint32_t>>;

Bytes key(int i) { return Bytes{static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)}; }

IterateParams range(int from, int to) {
  IterateParams p;
  p.subspace = 'v';
  p.begin = key(from);
  p.end = key(to);
  return p;
}

class PostgresReadRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    if (db_.missing) {
      if (tw::testing::in_ci()) FAIL() << *db_.missing;
      GTEST_SKIP() << *db_.missing;
    }
    store_ = db_.open_with_tables();
    store_->set_scan_observer([this](std::optional<uint32_t> n) { sizes_.push_back(n); });
  }

  void fill(int count) {
    WriteBatch b;
    for (int i = 0; i < count; ++i) b.set(Raw{key(i), 'v'}, Bytes{static_cast<uint8_t>(i)});
    ASSERT_TRUE(Store(store_).commit(b));
  }

  testing::TestDatabase db_;
  std::shared_ptr<PostgresStore> store_;
  Sizes sizes_;
};

TEST_F(PostgresReadRanges, TenThousandKeysInThreePagesOfOneSnapshot) {
  fill(10000);
  auto other = platform::sql::PgConnection::connect(connect_params(db_.settings()));
  ASSERT_TRUE(other) << other.error().text;
  std::vector<IterateParams> keys;
  for (int i = 0; i < 10000; ++i) keys.push_back(range(i, i));
  std::vector<Bytes> got;
  std::size_t values_right = 0;
  auto r = store_->read_ranges(keys, [&](ByteView k, ByteView v) -> Result<bool> {
    got.emplace_back(k.begin(), k.end());
    const int i = (k[0] << 8) | k[1];
    values_right += v.size() == 1 && v[0] == static_cast<uint8_t>(i) ? 1 : 0;
    // Deleted elsewhere during the read: the read's snapshot still has it.
    if (got.size() == 1) {
      EXPECT_TRUE(other->simple_query("DELETE FROM v WHERE k = '\\x270f'"));
    }
    return true;
  });
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(sizes_, (Sizes{4096, 4096, 1808}));
  ASSERT_EQ(got.size(), 10000u);
  EXPECT_EQ(got.back(), key(9999));
  EXPECT_EQ(values_right, 10000u);
}

TEST_F(PostgresReadRanges, FewKeysOrRangesTakeOneStatementWithoutTransaction) {
  fill(300);
  std::vector<IterateParams> keys = {range(3, 3), range(5, 5), range(299, 299), range(1000, 1000)};
  std::vector<Bytes> got;
  auto sink = [&](ByteView k, ByteView) -> Result<bool> {
    got.emplace_back(k.begin(), k.end());
    return true;
  };
  ASSERT_TRUE(store_->read_ranges(keys, sink));
  EXPECT_EQ(got, (std::vector<Bytes>{key(3), key(5), key(299)}));
  EXPECT_EQ(sizes_, (Sizes{4}));

  // 200 ranges: batches of 64, 64, 64 and 8, every key once and in order.
  sizes_.clear();
  got.clear();
  std::vector<IterateParams> ranges;
  for (int i = 0; i < 199; ++i) ranges.push_back(range(i, i));
  ranges.push_back(range(199, 250));
  ASSERT_TRUE(store_->read_ranges(ranges, sink));
  EXPECT_EQ(sizes_, (Sizes{64, 64, 64, 8}));
  std::vector<Bytes> expected;
  for (int i = 0; i <= 250; ++i) expected.push_back(key(i));
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace v1::store::postgres
