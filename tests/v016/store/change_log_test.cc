// The change-log key and the change set's codec, against vectors written
// out by hand and as a round trip.
#include "v016/store/change_log.h"

#include <gtest/gtest.h>

#include "error_helpers.h"

namespace v016::store {
namespace {

using testing::hex;

TEST(ChangeLogTest, KeyIsAccountCollectionChangeId) {
  EXPECT_EQ(ChangeLogKey::serialize(0x0102030405060708, 0xAABBCCDD, 7),
            hex("AA BB CC DD 07 01 02 03 04 05 06 07 08"));
}

TEST(ChangeLogTest, ChangeSetBytesBothWays) {
  EXPECT_EQ(ChangeSet{}.serialize(), hex("00 00 00 00 00 00 00"));
  ChangeSet set;
  set.container_inserted = {5};
  set.inserted = {300};
  set.deleted = {uint64_t{1} << 63};
  // counts 1 0 0 0 1 0 1, then 5, 300 and 2^63 as LEB128.
  const Bytes stored = hex("01 00 00 00 01 00 01  05  AC 02  80 80 80 80 80 80 80 80 80 01");
  EXPECT_EQ(set.serialize(), stored);
  DecodedChangeSet expected;
  expected.container_inserted = {5};
  expected.inserted = {300};
  expected.deleted = {uint64_t{1} << 63};
  EXPECT_EQ(decode_change_set(stored), expected);
  EXPECT_EQ(decode_change_set(ChangeSet{}.serialize()), DecodedChangeSet{});
}

TEST(ChangeLogTest, ChangeSetReadingRules) {
  // Bytes after the seventh list are ignored; order and repeats are kept.
  DecodedChangeSet repeated;
  repeated.updated = {9, 2, 9};
  EXPECT_EQ(decode_change_set(hex("00 00 00 00 00 03 00 09 02 09 FF FF")), repeated);
  // Too few counts, a missing id, and an eleventh number byte are invalid.
  for (const char* bad : {"00 00 00 00 00 00", "00 00 00 00 00 00 02 01", "01 00 00 00 00 00 00 80 80 80 80 80 80 80 80 80 80 01"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_change_set(hex(bad)));
  }
}

}  // namespace
}  // namespace v016::store
