// Multi-range reads on PostgreSQL: single keys in pages of 4096 through
// an array parameter, ranges 64 to a statement, several statements in one
// REPEATABLE READ transaction; statements the server cancels are retried
// with smaller pages and batches.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sql/pg_connection.h"
#include "test_database.h"
#include "v1/store/error_helpers.h"

namespace v1::store::postgres {
namespace {

using namespace std::chrono_literals;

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

  // Statements of the store are cancelled after 40 ms; retries wait
  // `delay`.
  void impatient(std::chrono::microseconds delay) {
    PostgresSettings s = db_.settings();
    s.options = "-c statement_timeout=40";
    store_ = PostgresStore::open(s);
    store_->set_write_retry(
        WriteRetry{.max_counter = 23, .budget_seconds = 9, .delay = [delay](uint32_t) { return delay; }});
    store_->set_scan_observer([this](std::optional<uint32_t> n) { sizes_.push_back(n); });
  }

  // Locks table v elsewhere; released after `hold` (none: at the end).
  void lock_table(std::optional<std::chrono::milliseconds> hold) {
    auto c = platform::sql::PgConnection::connect(connect_params(db_.settings()));
    ASSERT_TRUE(c) << c.error().text;
    holder_.emplace(std::move(*c));
    ASSERT_TRUE(holder_->simple_query("BEGIN; LOCK TABLE v IN ACCESS EXCLUSIVE MODE"));
    if (hold) {
      release_ = std::thread([this, hold] {
        std::this_thread::sleep_for(*hold);
        (void)holder_->simple_query("ROLLBACK");
      });
    }
  }

  void TearDown() override {
    if (release_.joinable()) release_.join();
  }

  std::optional<platform::sql::PgConnection> holder_;
  std::thread release_;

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

TEST_F(PostgresReadRanges, CancelledKeyPagesShrinkThenWaitAndGiveUp) {
  fill(10000);
  impatient(0us);
  lock_table(std::nullopt);
  std::vector<IterateParams> keys;
  for (int i = 0; i < 10000; ++i) keys.push_back(range(i, i));
  std::size_t handed = 0;
  auto r = store_->read_ranges(keys, [&](ByteView, ByteView) -> Result<bool> {
    ++handed;
    return true;
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(store::testing::event_name(r.error()), "store.postgresql-error");
  EXPECT_EQ(store::testing::text_of(r.error(), trc::Key::Code), "57014");
  EXPECT_EQ(handed, 0u);
  // 4096 at first; then half of what is left, at most 512, halved down to
  // 16; at 16 the retries wait, 24 times.
  Sizes expected = {4096, 512, 256, 128, 64, 32};
  for (int i = 0; i < 25; ++i) expected.push_back(16);
  EXPECT_EQ(sizes_, expected);
}

TEST_F(PostgresReadRanges, CancelledBatchesHalveThenReadRangeByRange) {
  fill(300);
  impatient(0us);
  lock_table(std::nullopt);
  std::vector<IterateParams> ranges;
  for (int i = 0; i < 199; ++i) ranges.push_back(range(i, i));
  ranges.push_back(range(199, 250));
  auto r = store_->read_ranges(ranges, [](ByteView, ByteView) -> Result<bool> { return true; });
  ASSERT_FALSE(r);
  EXPECT_EQ(store::testing::text_of(r.error(), trc::Key::Code), "57014");
  // Batches of 64 down to 1, then the first range alone through the range
  // scan: without a limit, then its pages of 1000 down to 10, 24 waits.
  Sizes expected = {64, 32, 16, 8, 4, 2, 1, std::nullopt, 1000, 500, 250, 125, 62, 31, 15};
  for (int i = 0; i < 25; ++i) expected.push_back(10);
  EXPECT_EQ(sizes_, expected);
}

TEST_F(PostgresReadRanges, AReadThatWasCancelledGoesOnOnceTheLockIsGone) {
  fill(10000);
  struct Case {
    const char* name;
    std::vector<IterateParams> ranges;
    std::vector<Bytes> expected;
    std::optional<uint32_t> first_retry;
  };
  std::vector<Case> cases;
  {
    Case keys{"keys", {}, {}, 512};
    for (int i = 0; i < 10000; i += 2) {
      keys.ranges.push_back(range(i, i));
      keys.expected.push_back(key(i));
    }
    cases.push_back(std::move(keys));
    Case ranges{"ranges", {}, {}, 32};
    for (int i = 0; i < 9000; i += 30) {
      ranges.ranges.push_back(range(i, i + 9));
      for (int j = i; j < i + 10; ++j) ranges.expected.push_back(key(j));
    }
    cases.push_back(std::move(ranges));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sizes_.clear();
    impatient(5ms);
    lock_table(150ms);
    std::vector<Bytes> got;
    auto r = store_->read_ranges(c.ranges, [&](ByteView k, ByteView) -> Result<bool> {
      got.emplace_back(k.begin(), k.end());
      return true;
    });
    if (release_.joinable()) release_.join();
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(got, c.expected);  // every key once, in order
    ASSERT_GE(sizes_.size(), 2u);
    EXPECT_EQ(sizes_[1], c.first_retry);
  }
}

TEST_F(PostgresReadRanges, ASinkThatStopsInsideTheTransactionLeavesItToTheRelease) {
  fill(5000);
  std::vector<IterateParams> keys;
  for (int i = 0; i < 5000; ++i) keys.push_back(range(i, i));
  int handed = 0;
  auto r = store_->read_ranges(keys, [&](ByteView, ByteView) -> Result<bool> { return ++handed < 3; });
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(handed, 3);
  EXPECT_EQ(sizes_, (Sizes{4096}));
  // The session went back with its transaction rolled back: the store
  // reads and writes on.
  WriteBatch b;
  b.set(Raw{key(1), 'v'}, Bytes{9});
  ASSERT_TRUE(Store(store_).commit(b));
  std::vector<Bytes> values;
  ASSERT_TRUE(store_->read_ranges({range(1, 1)}, [&](ByteView, ByteView v) -> Result<bool> {
    values.emplace_back(v.begin(), v.end());
    return true;
  }));
  EXPECT_EQ(values, (std::vector<Bytes>{Bytes{9}}));
}

}  // namespace
}  // namespace v1::store::postgres
