// The lookup query on PostgreSQL: typed arguments in, typed columns out,
// and a failing statement as "store.postgresql-error".
#include <gtest/gtest.h>

#include <cmath>

#include "test_database.h"
#include "v1/store/error_helpers.h"

namespace v1::store::postgres {
namespace {

class PostgresQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    if (db_.missing) {
      if (tw::testing::in_ci()) FAIL() << *db_.missing;
      GTEST_SKIP() << *db_.missing;
    }
    store_ = Store(db_.open_with_tables());
  }

  testing::TestDatabase db_;
  Store store_;
};

TEST_F(PostgresQuery, ArgumentsAndColumnsKeepTheirTypes) {
  struct Case {
    const char* sql;
    Value argument;
    Value expected;
  };
  const Case cases[] = {
      {"SELECT $1::BIGINT + 1", int64_t{-9223372036854775807}, int64_t{-9223372036854775806}},
      {"SELECT $1::INTEGER", int64_t{7}, int64_t{7}},
      {"SELECT $1::SMALLINT", int64_t{-3}, int64_t{-3}},
      {"SELECT NOT $1::BOOLEAN", true, false},
      {"SELECT $1::DOUBLE PRECISION / 4", 1.0, 0.25},
      {"SELECT $1::REAL", 0.5, 0.5},
      {"SELECT upper($1::TEXT)", std::string("tarn wick"), std::string("TARN WICK")},
      {"SELECT $1::BYTEA", Bytes{0x00, 0xff, 0x5c, 0x27}, Bytes{0x00, 0xff, 0x5c, 0x27}},
      {"SELECT $1::TEXT IS NULL", std::monostate{}, true},
      {"SELECT NULLIF($1::INTEGER, 4)", int64_t{4}, std::monostate{}},
      // Other types come back as their text.
      {"SELECT $1::NUMERIC * 2", int64_t{21}, std::string("42")},
      {"SELECT DATE '2024-02-29' + $1::INTEGER", int64_t{1}, std::string("2024-03-01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto rows = store_.query(c.sql, {c.argument});
    ASSERT_TRUE(rows) << rows.error().to_string();
    ASSERT_EQ(rows->size(), 1u);
    ASSERT_EQ((*rows)[0].size(), 1u);
    EXPECT_EQ((*rows)[0][0], c.expected);
  }
}

TEST_F(PostgresQuery, RowsComeInStatementOrderAndSpecialFloatsSurvive) {
  auto rows = store_.query("SELECT n, n::TEXT AS t FROM generate_series(1, 3) AS n ORDER BY 1 DESC", {});
  ASSERT_TRUE(rows) << rows.error().to_string();
  EXPECT_EQ(*rows, (Rows{{int64_t{3}, std::string("3")}, {int64_t{2}, std::string("2")}, {int64_t{1}, std::string("1")}}));

  auto floats = store_.query("SELECT $1::FLOAT8, $2::FLOAT8, $3::FLOAT8", {HUGE_VAL, -HUGE_VAL, std::nan("")});
  ASSERT_TRUE(floats) << floats.error().to_string();
  ASSERT_EQ(floats->size(), 1u);
  EXPECT_EQ(std::get<double>((*floats)[0][0]), HUGE_VAL);
  EXPECT_EQ(std::get<double>((*floats)[0][1]), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(std::get<double>((*floats)[0][2])));

  auto none = store_.query("SELECT k FROM a WHERE k = $1", {Bytes{1}});
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->empty());
}

TEST_F(PostgresQuery, AFailingStatementIsAPostgresqlError) {
  auto r = store_.query("SELECT * FROM no_such_table", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(store::testing::event_name(r.error()), "store.postgresql-error");
  EXPECT_EQ(store::testing::text_of(r.error(), trc::Key::Code), "42P01");
}

}  // namespace
}  // namespace v1::store::postgres
