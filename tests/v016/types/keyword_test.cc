#include "v016/types/keyword.h"

#include <gtest/gtest.h>

#include <vector>

namespace v016::types {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(KeywordTest, FromArchived) {
  // "urgent" at 0, then the items "$seen", "urgent", an empty other keyword
  // and "$MailFlagBit0" (tag 21) at 8, 20, 32 and 44.
  const Bytes payload = {
      'u', 'r', 'g', 'e', 'n', 't', 0, 0,                      //
      0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                   // $seen
      0x00, 0, 0, 0, 0xE8, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0,       // -24 from 24
      0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                   // empty text
      0x15, 0, 0, 0, 0x99, 0x99, 0x99, 0x99, 0xFF, 0, 0, 0,    // not read
  };
  EXPECT_EQ(Keyword::from_archived(payload, 8), Keyword::known(1));
  EXPECT_EQ(Keyword::from_archived(payload, 20), Keyword::other("urgent"));
  EXPECT_EQ(Keyword::from_archived(payload, 32), Keyword::other(""));
  auto flag = Keyword::from_archived(payload, 44);
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->tag(), 21);
  EXPECT_FALSE(flag->is_other());
}

TEST(KeywordTest, CorruptTrustedItemsReadNothingOutside) {
  Bytes tag30 = {30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(Keyword::from_archived(tag30, 0));
  // Text running past the payload's end, and before its start.
  Bytes past = {0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0};
  EXPECT_FALSE(Keyword::from_archived(past, 0));
  Bytes before = {0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
  EXPECT_FALSE(Keyword::from_archived(before, 0));
  // An item cut short by the payload's end.
  Bytes cut = {0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(Keyword::from_archived(cut, 0));
  EXPECT_FALSE(Keyword::from_archived(cut, 6));
}

}  // namespace
}  // namespace v016::types
