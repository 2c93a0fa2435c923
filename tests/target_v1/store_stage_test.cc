#include "target_v1/store_stage.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"

namespace target_v1::store_stage {
namespace {

using test_support::put_row;
using tw::testing::TempDir;

struct StageRow {
  char table;
  const char* key;
  const char* value;
};

struct StageCase {
  const char* name;
  std::vector<StageRow> rows;
  StoreStage expected;
};

TEST(StoreStage, ReducesTheStoreToItsStage) {
  const std::vector<StageCase> cases = {
      {"empty tables", {}, StoreStage::empty()},
      {"only search index keys", {{'z', "0100000005", "00"}, {'m', "0100000005", "00"}}, StoreStage::empty()},
      {"a claim alone", {{'u', "00FF", "00112233445566778899AABBCCDDEEFF"}}, StoreStage::holds()},
      {"a generation alone", {{'u', "00FE", "00112233445566778899AABBCCDDEEFF"}}, StoreStage::holds()},
      {"a node lease alone", {{'u', "010001", "00"}}, StoreStage::holds()},
      {"data in the last scanned letter before u", {{'y', "00", "00"}}, StoreStage::holds()},
      {"schema version 7 beside data", {{'u', "00", "00000007"}, {'p', "00000001", "00"}}, StoreStage::version(7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "target.db";
    const auto store = test_support::store_with_tables(path);
    for (const auto& row : c.rows) put_row(path, row.table, row.key, row.value);
    auto stage = holds_data(store);
    ASSERT_TRUE(stage) << stage.error().to_string();
    EXPECT_EQ(*stage, c.expected);
  }
}

TEST(StoreStage, SchemaVersionOfAnotherLengthIsAnError) {
  for (const char* value : {"000007", "0000000007"}) {
    SCOPED_TRACE(value);
    TempDir dir;
    const auto path = dir / "target.db";
    const auto store = test_support::store_with_tables(path);
    put_row(path, 'u', "00", value);
    auto stage = holds_data(store);
    ASSERT_FALSE(stage);
    EXPECT_EQ(stage.error().error_class(), model::ErrorClass::Account);
  }
}

TEST(StoreStage, RestrictedToListedTablesSkipsTheOthers) {
  TempDir dir;
  const auto path = dir / "target.db";
  const auto store = test_support::store_with_tables(path);
  put_row(path, 'u', "00", "00000007");
  put_row(path, 'b', "01", "00");
  auto without_u = holds_data_in(store, std::string_view("abc"));
  ASSERT_TRUE(without_u);
  EXPECT_EQ(*without_u, StoreStage::holds());
  auto only_c = holds_data_in(store, std::string_view("c"));
  ASSERT_TRUE(only_c);
  EXPECT_EQ(*only_c, StoreStage::empty());
}

TEST(StoreStage, SubspaceScanSeesAKeyOfAnyLength) {
  TempDir dir;
  const auto path = dir / "target.db";
  const auto store = test_support::store_with_tables(path);
  put_row(path, 'q', std::string(600, 'F'), "00");
  auto has = subspace_has_keys(store, 'q');
  ASSERT_TRUE(has) << has.error().to_string();
  EXPECT_TRUE(*has);
  auto none = subspace_has_keys(store, 'r');
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

}  // namespace
}  // namespace target_v1::store_stage
