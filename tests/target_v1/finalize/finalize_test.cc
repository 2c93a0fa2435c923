#include "target_v1/finalize/finalize.h"

#include <gtest/gtest.h>

#include "support/hex.h"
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

namespace target_v1::finalize {
namespace {

TEST(ReopenAccount, RemovesTheGroupsEntriesAboveTheSavedPositions) {
  tw::testing::TempDir dir;
  const auto path = dir / "target.db";
  const auto store = test_support::store_with_tables(path);
  // account 7: Calendar (2) entries 4 and 5, AddressBook (3) entry 1 and the
  // largest id, Email (0) entry 9, CalendarEventNotification (8) entry 2, a
  // container entry of Calendar; account 8: Calendar entry 9.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"00000007" "02" "0000000000000004", true},  {"00000007" "02" "0000000000000005", false},
      {"00000007" "03" "0000000000000001", false}, {"00000007" "03" "FFFFFFFFFFFFFFFF", false},
      {"00000007" "00" "0000000000000009", true},  {"00000007" "08" "0000000000000002", false},
      {"00000007" "82" "00000001" "0000000000000009", true}, {"00000008" "02" "0000000000000009", true},
  };
  for (const auto& [key, kept] : rows) test_support::put_row(path, 'l', key);
  const model::LogPositions positions = {{model::LogKind::Calendar, 4}, {model::LogKind::Email, 1}};
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(reopen_account(store, 7, positions));
    for (const auto& [key, kept] : rows) {
      SCOPED_TRACE(key);
      auto found = store.get_value<bool>(v1::store::RawKey{::support::hex(key), 'l'},
                                         [](v1::store::ByteView, v1::store::ByteView) { return v1::store::Result<bool>(true); });
      ASSERT_TRUE(found);
      EXPECT_EQ(found->has_value(), kept);
    }
  }
}

}  // namespace
}  // namespace target_v1::finalize
