#include "target_v1/precheck/precheck.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"

namespace target_v1::precheck {
namespace {

using test_support::exec_sql;
using test_support::put_row;
using test_support::sqlite_definition;
using tw::testing::TempDir;

constexpr const char* kSearchTables =
    "CREATE TABLE s_email (id INTEGER); CREATE TABLE s_cal (id INTEGER); CREATE TABLE s_card (id INTEGER); "
    "CREATE TABLE s_file (id INTEGER); CREATE TABLE s_trace (id INTEGER);";

TEST(Precheck, MissingSqliteFileIsAbsent) {
  TempDir dir;
  auto verdict = classify_store(sqlite_definition(dir / "none.db"));
  ASSERT_TRUE(verdict) << verdict.error().to_string();
  EXPECT_EQ(*verdict, Precheck::absent());
}

TEST(Precheck, EmptySubspaceAndSearchTablesAreAnEmptyV1Store) {
  TempDir dir;
  const auto path = dir / "target.db";
  test_support::store_with_tables(path);
  exec_sql(path, kSearchTables);
  auto verdict = classify_store(sqlite_definition(path));
  ASSERT_TRUE(verdict) << verdict.error().to_string();
  EXPECT_EQ(*verdict, Precheck::v1(store_stage::StoreStage::empty()));
}

TEST(Precheck, ObjectsOfOtherNamesAreForeign) {
  struct Case {
    const char* sql;
    const char* reason;
  };
  const Case cases[] = {
      {"CREATE TABLE accounts (id INTEGER)", "it holds the table accounts"},
      {"CREATE VIEW recent AS SELECT k FROM a", "it holds the table recent"},
      {"CREATE INDEX a_values ON a (v)", "it holds the table a_values"},
      {"CREATE TABLE s_mail (id INTEGER)", "it holds the table s_mail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TempDir dir;
    const auto path = dir / "target.db";
    test_support::store_with_tables(path);
    exec_sql(path, c.sql);
    auto verdict = classify_store(sqlite_definition(path));
    ASSERT_TRUE(verdict) << verdict.error().to_string();
    EXPECT_EQ(*verdict, Precheck::foreign(c.reason));
  }
}

TEST(Precheck, MissingTableUIsNeitherReadNorScanned) {
  TempDir dir;
  const auto path = dir / "target.db";
  exec_sql(path, "CREATE TABLE a (k BLOB PRIMARY KEY, v BLOB NOT NULL); CREATE TABLE u2 (k BLOB)");
  exec_sql(path, "DROP TABLE u2");
  auto empty = classify_store(sqlite_definition(path));
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_EQ(*empty, Precheck::v1(store_stage::StoreStage::empty()));
  put_row(path, 'a', "01");
  auto holds = classify_store(sqlite_definition(path));
  ASSERT_TRUE(holds);
  EXPECT_EQ(*holds, Precheck::v1(store_stage::StoreStage::holds()));
}

TEST(Precheck, SchemaVersionGivesItsStage) {
  TempDir dir;
  const auto path = dir / "target.db";
  test_support::store_with_tables(path);
  put_row(path, 'u', "00", "00000007");
  put_row(path, 'p', "0000000100320000000A");
  auto verdict = classify_store(sqlite_definition(path));
  ASSERT_TRUE(verdict);
  EXPECT_EQ(*verdict, Precheck::v1(store_stage::StoreStage::version(7)));
}

TEST(Precheck, FoundationDbCannotBeChecked) {
  v1::registry::schema::DataStore d;
  d.variant = v1::registry::schema::DataStore::kFoundationDb;
  auto verdict = classify_store(d);
  ASSERT_FALSE(verdict);
  EXPECT_EQ(verdict.error(),
            model::Error(model::ErrorClass::Fatal,
                         "cannot check that the v1 target is a new empty store, refusing to open it: Binary was not "
                         "compiled with the selected data store backend"));
}

}  // namespace
}  // namespace target_v1::precheck
