// A fresh read-write state database in a temporary directory, with helpers
// to run raw SQL through the writer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "state/sqlite/state_db.h"
#include "support/temp_dir.h"

namespace state::sqlite::testing {

class StateDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = StateDb::open(tmp_.path(), OpenMode::Create);
    ASSERT_TRUE(opened) << opened.error().to_string();
    db_.emplace(std::move(*opened));
  }

  StateDb& db() { return *db_; }

  // Runs statements directly (outside the operations under test).
  void exec(const std::string& sql) {
    auto r = db_->submit<void>([sql](Connection& c) { return c.exec(sql); }).await_reply();
    ASSERT_TRUE(r) << r.error().to_string();
  }

  int64_t query_int(const std::string& sql) {
    auto r = db_->submit<int64_t>([sql](Connection& c) -> Result<int64_t> {
                  TW_TRY(Statement s, c.prepare(sql));
                  TW_CHECK(s.step());
                  return s.column_int64(0);
                }).await_reply();
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? *r : -1;
  }

  // The value of a query's first column, NULL as "NULL".
  std::string query_text(const std::string& sql) {
    auto r = db_->submit<std::string>([sql](Connection& c) -> Result<std::string> {
                  TW_TRY(Statement s, c.prepare(sql));
                  TW_TRY(bool row, s.step());
                  if (!row) return std::string("<no row>");
                  TW_TRY(auto v, s.column_opt_text(0));
                  return v ? *v : std::string("NULL");
                }).await_reply();
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? *r : "";
  }

  tw::testing::TempDir tmp_;
  std::optional<StateDb> db_;
};

}  // namespace state::sqlite::testing
