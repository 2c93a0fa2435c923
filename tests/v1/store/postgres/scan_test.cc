// Paged range scans on PostgreSQL: page sizes, row limits, resumption and
// the retry gate on statement time-outs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sql/pg_connection.h"
#include "test_database.h"

namespace v1::store::postgres {
namespace {

using namespace std::chrono_literals;
using Limits = std::vector<std::optional<uint32_t>>;

class PostgresScan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (db_->missing) {
      if (tw::testing::in_ci()) FAIL() << *db_->missing;
      GTEST_SKIP() << *db_->missing;
    }
  }

  void fill(int count) {
    store_ = db_->open_with_tables();
    WriteBatch b;
    for (int i = 0; i < count; ++i) b.set(Raw{key(i), 'v'}, Bytes{static_cast<uint8_t>(i)});
    ASSERT_TRUE(Store(store_).commit(b));
    store_->set_write_retry(WriteRetry{.max_counter = 23, .budget_seconds = 9, .delay = [](uint32_t) {
                                         return std::chrono::microseconds(0);
                                       }});
    store_->set_scan_observer([this](std::optional<uint32_t> w) { limits_.push_back(w); });
  }

  static Bytes key(int i) { return Bytes{static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)}; }

  IterateParams all() const {
    IterateParams p;
    p.subspace = 'v';
    p.begin = Bytes{};
    p.end = Bytes{0xFF};
    return p;
  }

  // Scans and answers the keys handed over.
  std::vector<Bytes> scan(const IterateParams& p, Result<void>* outcome = nullptr,
                          const std::function<void(std::size_t)>& each = {}) {
    std::vector<Bytes> keys;
    auto r = store_->iterate(p, [&](ByteView k, ByteView) -> Result<bool> {
      keys.emplace_back(k.begin(), k.end());
      if (each) each(keys.size());
      return true;
    });
    if (outcome) {
      *outcome = std::move(r);
    } else {
      EXPECT_TRUE(r) << r.error().to_string();
    }
    return keys;
  }

  static std::vector<Bytes> keys(int from, int to) {
    std::vector<Bytes> out;
    for (int i = from; i < to; ++i) out.push_back(key(i));
    return out;
  }

  std::unique_ptr<testing::TestDatabase> db_ = std::make_unique<testing::TestDatabase>();
  std::shared_ptr<PostgresStore> store_;
  Limits limits_;
};

TEST_F(PostgresScan, PagesGrowFourfoldAndEveryKeyComesOnce) {
  fill(100);
  IterateParams p = all();
  p.page_size = 0;
  EXPECT_EQ(scan(p), keys(0, 100));
  EXPECT_EQ(limits_, (Limits{1, 5, 17, 65, 257}));

  limits_.clear();
  p.ascending = false;
  std::vector<Bytes> down = keys(0, 100);
  std::reverse(down.begin(), down.end());
  EXPECT_EQ(scan(p), down);
  EXPECT_EQ(limits_, (Limits{1, 5, 17, 65, 257}));

  // A page that ends exactly at the end of the range: one more statement
  // returns only the repeated row.
  limits_.clear();
  IterateParams five = all();
  five.end = key(4);
  five.page_size = 0;  // 1, then 4 new rows with the repeated one
  EXPECT_EQ(scan(five), keys(0, 5));
  EXPECT_EQ(limits_, (Limits{1, 5, 17}));
}

TEST_F(PostgresScan, RowLimitsEndTheScanAndBoundThePages) {
  fill(30);
  const std::pair<std::size_t, std::size_t> cases[] = {{1, 1}, {7, 7}, {30, 30}, {50, 30}};
  for (const auto& [limit, expected] : cases) {
    limits_.clear();
    IterateParams p = all();
    p.limit = limit;
    EXPECT_EQ(scan(p), keys(0, static_cast<int>(expected))) << limit;
    EXPECT_EQ(limits_.front(), std::optional<uint32_t>(static_cast<uint32_t>(limit))) << limit;
  }
  limits_.clear();
  EXPECT_EQ(scan(all()).size(), 30u);
  EXPECT_EQ(limits_, (Limits{std::nullopt}));  // no limit: one statement without LIMIT
}

TEST_F(PostgresScan, TimeOutsBeforeAnyRowShrinkThePageThenWaitAndGiveUp) {
  PostgresSettings s = db_->settings();
  s.options = "-c statement_timeout=40";
  fill(10);
  store_ = PostgresStore::open(s);
  store_->set_write_retry(WriteRetry{.max_counter = 23, .budget_seconds = 9, .delay = [](uint32_t) {
                                       return std::chrono::microseconds(0);
                                     }});
  store_->set_scan_observer([this](std::optional<uint32_t> w) { limits_.push_back(w); });

  auto holder = platform::sql::PgConnection::connect(connect_params(db_->settings()));
  ASSERT_TRUE(holder) << holder.error().text;
  ASSERT_TRUE(holder->simple_query("BEGIN; LOCK TABLE v IN ACCESS EXCLUSIVE MODE"));
  Result<void> outcome;
  EXPECT_TRUE(scan(all(), &outcome).empty());
  ASSERT_FALSE(outcome);
  EXPECT_EQ(store::testing::text_of(outcome.error(), trc::Key::Code), "57014");
  Limits expected = {std::nullopt, 1000, 500, 250, 125, 62, 31, 15};
  for (int i = 0; i < 25; ++i) expected.push_back(10);
  EXPECT_EQ(limits_, expected);
}

TEST_F(PostgresScan, ATimeOutAfterSomeRowsResumesWithoutRepeatingOne) {
  PostgresSettings s = db_->settings();
  s.options = "-c statement_timeout=40";
  fill(60);
  store_ = PostgresStore::open(s);
  store_->set_write_retry(WriteRetry{.max_counter = 23, .budget_seconds = 9, .delay = [](uint32_t) {
                                       return std::chrono::microseconds(5000);
                                     }});
  store_->set_scan_observer([this](std::optional<uint32_t> w) { limits_.push_back(w); });

  auto holder = platform::sql::PgConnection::connect(connect_params(db_->settings()));
  ASSERT_TRUE(holder) << holder.error().text;
  std::thread release;
  IterateParams p = all();
  p.page_size = 0;
  // After the fifth key (the end of the second page) the table is locked
  // elsewhere for a while: the next statements time out, then one goes through.
  auto got = scan(p, nullptr, [&](std::size_t n) {
    if (n != 5) return;
    ASSERT_TRUE(holder->simple_query("BEGIN; LOCK TABLE v IN ACCESS EXCLUSIVE MODE"));
    release = std::thread([&] {
      std::this_thread::sleep_for(150ms);
      (void)holder->simple_query("ROLLBACK");
    });
  });
  if (release.joinable()) release.join();
  EXPECT_EQ(got, keys(0, 60));
  ASSERT_GE(limits_.size(), 4u);
  EXPECT_EQ(limits_[0], 1u);
  EXPECT_EQ(limits_[1], 5u);
  EXPECT_EQ(limits_[2], 17u);  // timed out
  EXPECT_EQ(limits_[3], 11u);  // shrunk to 10, plus the repeated row
}

}  // namespace
}  // namespace v1::store::postgres
