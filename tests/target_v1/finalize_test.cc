#include "target_v1/finalize.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"

namespace target_v1::finalize {
namespace {

using test_support::put_row;

TEST(CollectDocumentIds, ReadsTheArchiveKeysOfOneAccountAndCollection) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = test_support::store_with_tables(path);
  // account 0x0100, collection 11, field 50: documents 0, 8 and 4294967295
  for (const char* key : {"000001000B3200000000", "000001000B3200000008", "000001000B32FFFFFFFF",
                          // another field, another collection, the neighbouring accounts
                          "000001000B3300000009", "000001000A3200000009", "000001010B3200000009",
                          "000000FF0B3200000009"}) {
    put_row(path, 'p', key);
  }
  auto ids = collect_document_ids(store, 0x100, 11);
  ASSERT_TRUE(ids) << ids.error().to_string();
  EXPECT_EQ(*ids, (std::vector<uint32_t>{0, 8, 0xFFFFFFFF}));
  auto none = collect_document_ids(store, 0x100, 12);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace target_v1::finalize
