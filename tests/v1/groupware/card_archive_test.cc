// The stored card: what the archiver lays out reads back equal, a layout
// written out by hand reads as the card it describes, and damaged layouts
// fail instead of reading garbage.
#include "v1/groupware/card_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/hex.h"
#include "v1/groupware/card_fingerprint.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"

namespace v1::groupware {
namespace {

namespace q = v1::quillet;

q::VCardEntry archived_card_entry(std::string_view property, std::vector<q::VCardValue> values,
                         std::vector<q::VCardParameter> params = {}, std::optional<std::string> group = {}) {
  q::VCardEntry e;
  e.group = std::move(group);
  auto known = q::VCardProperty::find(property);
  e.name = known ? *known : q::VCardProperty{q::VCardProperty::kOther, std::string(property)};
  e.values = std::move(values);
  e.params = std::move(params);
  return e;
}

q::VCardParameter archived_card_param(uint8_t id, q::VCardParameterValue value) {
  return q::VCardParameter{q::VCardParameterName::known(id), std::move(value)};
}

// Every value and parameter kind, short and out-of-line texts, groups and
// names outside the vocabulary.
q::VCard every_kind_card() {
  const std::string long_text = "a text well beyond eight bytes, laid out of line";
  q::PartialDateTime birthday;
  birthday.year = 1990;
  birthday.month = 4;
  birthday.day = 12;
  q::PartialDateTime stamp = birthday;
  stamp.hour = 23;
  stamp.minute = 0;
  stamp.second = 59;
  stamp.tz_hour = 5;
  stamp.tz_minute = 30;
  stamp.tz_minus = true;
  q::PartialDateTime month_day;
  month_day.month = 10;
  month_day.day = 22;
  q::VCard card;
  card.entries = {
      archived_card_entry("VERSION", {{q::VCardText{"4.0"}}}),
      archived_card_entry("FN", {{q::VCardText{long_text}}}, {archived_card_param(q::VCardParameterName::kLanguage, std::string("en"))},
                 std::string("item1")),
      archived_card_entry("N", {{q::VCardComponent{{"Example", "Ex"}}}, {q::VCardComponent{{}}},
                       {q::VCardComponent{{long_text}}}}),
      archived_card_entry("BDAY", {{birthday}, {month_day}, {stamp}}),
      archived_card_entry("X-NUMBERS", {{int64_t{-42}}, {2.5}, {true}, {false}},
                 {q::VCardParameter{q::VCardParameterName::named("X-LONG-PARAMETER-NAME"), std::string(long_text)},
                  archived_card_param(q::VCardParameterName::kPref, uint32_t{3}),
                  archived_card_param(q::VCardParameterName::kCreated, q::VCardTimestamp{-1}),
                  archived_card_param(q::VCardParameterName::kDerived, true),
                  archived_card_param(q::VCardParameterName::kValue, q::VCardValueType::Float),
                  archived_card_param(q::VCardParameterName::kType, q::VCardType::MainNumber),
                  archived_card_param(q::VCardParameterName::kCalscale, q::CalendarScale::Ethiopic),
                  archived_card_param(q::VCardParameterName::kLevel, q::VCardLevel::Low),
                  archived_card_param(q::VCardParameterName::kPhonetic, q::VCardPhonetic::Script),
                  archived_card_param(q::VCardParameterName::kJscomps,
                             std::vector<q::VCardJsComp>{q::VCardJsPosition{1, 2}, q::VCardJsSeparator{", "},
                                                         q::VCardJsSeparator{long_text}, q::VCardJsPosition{0, 0}}),
                  archived_card_param(q::VCardParameterName::kAuthor, q::VCardNull{})}),
      archived_card_entry("PHOTO", {{q::Box<q::Data>(q::Data{std::string("image/png"), std::string("\x89PNG\0\x01", 6)})},
                           {q::Box<q::Data>(q::Data{std::nullopt, std::string()})}}),
      archived_card_entry("GENDER", {{q::VCardSex::U}, {q::VCardGramGender::Neuter}}),
      archived_card_entry("KIND", {{q::VCardKind::Device}}),
      archived_card_entry("X-EMPTY", {}),
  };
  return card;
}

TEST(CardArchiveRead, ArchivedCardsReadBackEqual) {
  q::Parser parser(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:0a1b2c3d-0000-4000-8000-000000000001\r\nFN:Alexandra Example\r\n"
      "N:Example;Alexandra;Maria,Jo;;\r\nEMAIL;TYPE=work;PREF=1:alexandra@example.com\r\n"
      "TEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\r\nBDAY:19900412\r\nX-CUSTOM;X-PARAM=some long parameter:a value\r\n"
      "END:VCARD\r\n");
  auto parsed = parser.entry();
  ASSERT_NE(std::get_if<q::VCard>(&parsed.value), nullptr);
  const q::VCard cases[] = {q::VCard{}, every_kind_card(), std::get<q::VCard>(parsed.value)};
  for (const q::VCard& card : cases) {
    auto archive = archive_card(card);
    ASSERT_TRUE(archive) << archive.error();
    EXPECT_TRUE(contact::storage::check_card_payload(*archive)) << card.entries.size();
    auto read = read_card_archive(*archive, archive->size() - 8);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, card) << card.entries.size();
  }
}

// A card whose parameter texts held ill-formed bytes archives and reads
// back (the reader refuses text that is not UTF-8).
TEST(CardArchiveRead, RepairedParameterTextsReadBackEqual) {
  q::Parser parser("BEGIN:VCARD\r\nVERSION:3.0\r\nTEL;VALU\xAA=uri;TYPE=\"a\xFF,home\":1\r\n"
                   "N;JSCOMPS=\"s,\\\xFE;0\":a\r\nEND:VCARD\r\n");
  auto parsed = parser.entry();
  const auto* card = std::get_if<q::VCard>(&parsed.value);
  ASSERT_NE(card, nullptr);
  auto archive = archive_card(*card);
  ASSERT_TRUE(archive) << archive.error();
  auto read = read_card_archive(*archive, archive->size() - 8);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, *card);
}

TEST(CardArchiveRead, ReadsAHandWrittenLayout) {
  // Entry "g".NICKNAME;PREF=7:"Al" laid from the layout: the parameter, the
  // value, the entry, the root.
  const auto stored = support::hex(
      "03 0000000000000000 01 07000000 00000000"           // param: PREF (2 + 1), u32 7, padded to 18
      "00 416cffffffffffff 00000000000000000000"           // value: text "Al", padded to 19 bytes
      "01 67ffffffffffffff"                                 // group "g"
      "08 0000000000000000"                                 // NICKNAME (7 + 1), no name text
      "c9ffffff 01000000"                                   // params: 55 bytes back, 1
      "d3ffffff 01000000"                                   // values: 45 bytes back, 1
      "deffffff 01000000");                                 // root: entry 34 bytes back, 1
  auto read = read_card_archive(stored, stored.size() - 8);
  ASSERT_TRUE(read) << read.error();
  const q::VCard want{{archived_card_entry("NICKNAME", {{q::VCardText{"Al"}}},
                                  {archived_card_param(q::VCardParameterName::kPref, uint32_t{7})}, std::string("g"))}};
  EXPECT_EQ(*read, want);
  EXPECT_EQ(archive_card(want), stored);
}

TEST(CardArchiveRead, DamagedLayoutsFail) {
  const auto good = *archive_card(q::VCard{{archived_card_entry("GENDER", {{q::VCardSex::F}})}});
  const std::size_t entry = good.size() - 8 - 34;
  const std::size_t value = 0;
  struct Case {
    const char* what;
    std::size_t at;
    uint8_t byte;
    const char* message;
  };
  const Case cases[] = {
      {"value tag 10", value, 10, "invalid value"},
      {"sex member 5", value + 1, 5, "invalid value"},
      {"group tag 2", entry, 2, "invalid entry group"},
      {"property member 53", entry + 9, 53, "invalid entry property"},
      {"value list past its field", entry + 26, 0x10, "entry list out of bounds"},
      {"root list past the archive", good.size() - 4, 2, "card entry list out of bounds"},
  };
  for (const Case& c : cases) {
    auto damaged = good;
    damaged[c.at] = c.byte;
    auto read = read_card_archive(damaged, damaged.size() - 8);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error(), c.message) << c.what;
  }
  auto cut = read_card_archive(store::ByteView(good).first(4), 0);
  EXPECT_FALSE(cut);
  auto bad_utf8 = *archive_card(q::VCard{{archived_card_entry("FN", {{q::VCardText{"ab"}}})}});
  bad_utf8[1] = 0xFE;
  EXPECT_EQ(read_card_archive(bad_utf8, bad_utf8.size() - 8).error(), "invalid value");
}

}  // namespace
}  // namespace v1::groupware
