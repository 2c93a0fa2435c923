#include "v016/types/keyword.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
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

TEST(KeywordTest, ResolveArchivedItems) {
  struct Case {
    uint32_t tag;
    uint32_t text_pos;
    uint32_t text_len;
    uint64_t item_pos;
    Bytes want;
  } cases[] = {
      {1, 0, 0, 8, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                 // $seen
      {8, 0, 0, 20, {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                // $junk
      {0, 0, 6, 8, {0x00, 0, 0, 0, 0xF4, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0}},     // "urgent", -12 from 12
      {0, 40, 0, 8, {0x00, 0, 0, 0, 0x1C, 0, 0, 0, 0, 0, 0, 0}},             // empty, after its item
  };
  for (const auto& c : cases) {
    std::array<uint8_t, 12> item{};
    ASSERT_TRUE(Keyword::resolve_archived(c.tag, c.text_pos, c.text_len, c.item_pos, item));
    EXPECT_EQ(Bytes(item.begin(), item.end()), c.want);
  }

  // Written, then read back.
  Bytes payload = {'u', 'r', 'g', 'e', 'n', 't', 0, 0};
  payload.resize(20);
  ASSERT_TRUE(Keyword::resolve_archived(0, 0, 6, 8, std::span<uint8_t, 12>(payload.data() + 8, 12)));
  EXPECT_EQ(Keyword::from_archived(payload, 8), Keyword::other("urgent"));

  std::array<uint8_t, 12> far{};
  EXPECT_FALSE(Keyword::resolve_archived(0, 0, 1, (uint64_t{1} << 31) + 100, far));
  EXPECT_EQ(far, (std::array<uint8_t, 12>{}));
}

TEST(KeywordTest, Texts) {
  EXPECT_EQ(Keyword::known(1).text(), "$seen");
  EXPECT_EQ(Keyword::known(8).text(), "$junk");
  EXPECT_EQ(Keyword::known(21).text(), "$MailFlagBit0");
  EXPECT_EQ(Keyword::known(22).text(), "$MailFlagBit1");
  EXPECT_EQ(Keyword::known(23).text(), "$MailFlagBit2");
  EXPECT_EQ(Keyword::known(29).text(), "$unsubscribed");
  EXPECT_EQ(Keyword::other("$Custom").text(), "$Custom");
}

TEST(KeywordTest, NamesMatchKnownKeywordsWithoutCase) {
  const std::pair<std::string_view, Keyword> cases[] = {
      {"$seen", Keyword::known(1)},          {"$Seen", Keyword::known(1)},
      {"\\Seen", Keyword::known(1)},         {"\\FLAGGED", Keyword::known(3)},
      {"$mailflagbit0", Keyword::known(21)}, {"$unsubscribed", Keyword::known(29)},
      {"$seen2", Keyword::other("$seen2")},  {"seen", Keyword::other("seen")},
      {"$", Keyword::other("$")},            {"", Keyword::other("")},
  };
  for (const auto& [name, keyword] : cases) EXPECT_EQ(Keyword::parse(name), keyword) << name;
}

}  // namespace
}  // namespace v016::types
