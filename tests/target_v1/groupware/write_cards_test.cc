#include <gtest/gtest.h>

#include <string>

#include "source_v016/records_groupware.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/groupware/write_card_record.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/write_context.h"
#include "v1/common/server.h"
#include "v1/groupware/card_archive.h"
#include "v1/groupware/card_fingerprint.h"
#include "v1/groupware/card_index_items.h"
#include "v1/groupware/stored_records.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

using tw::testing::TempDir;
namespace records = source_v016::records;

constexpr uint32_t kCardAccount = 14;

v1::quillet::VCard parse_card(std::string_view text) {
  v1::quillet::Parser parser(text);
  auto entry = parser.entry();
  auto* card = std::get_if<v1::quillet::VCard>(&entry.value);
  EXPECT_NE(card, nullptr) << text;
  return card ? std::move(*card) : v1::quillet::VCard{};
}

TEST(CardArchive, LaysOneTextEntryAsStored) {
  v1::quillet::VCard card;
  v1::quillet::VCardEntry fn;
  fn.name = *v1::quillet::VCardProperty::find("FN");
  fn.values.push_back(v1::quillet::VCardValue{v1::quillet::VCardText{"Al"}});
  card.entries.push_back(fn);
  auto archive = v1::groupware::archive_card(card);
  ASSERT_TRUE(archive);
  const std::vector<uint8_t> kind = {static_cast<uint8_t>(fn.name.id + 1)};
  const auto want = support::concat(
      support::concat(support::hex("00 416cffffffffffff 00000000000000000000"  // value: text "Al", padded to 19
                                   "00 0000000000000000"),                     // no group
                      kind),                                                    // known property
      support::hex("0000000000000000"                                           // ... without a name text
                   "0000000000000000"                                           // no parameters
                   "d3ffffff 01000000"                                          // values: 45 bytes back, 1
                   "deffffff 01000000"));                                       // root: entries 34 bytes back, 1
  EXPECT_EQ(*archive, want);
}

TEST(CardArchive, StoredCardGivesTheItemsOfTheParsedCard) {
  const v1::quillet::VCard card = parse_card(
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:0a1b2c3d-0000-4000-8000-000000000001\r\nFN:Alexandra Example\r\n"
      "N:Example;Alexandra;Maria,Jo;;\r\nEMAIL;TYPE=work;PREF=1:not an address\r\n"
      "item1.EMAIL:alexandra.example@example.com\r\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\r\n"
      "BDAY:19900412\r\nKIND:individual\r\nGENDER:F\r\nX-CUSTOM-FIELD;X-PARAM=some long parameter:a value\r\n"
      "PHOTO:data:image/png;base64,iVBORw0KGgo=\r\nNOTE:A note that is long enough to go out of line\r\n"
      "END:VCARD\r\n");
  auto archive = v1::groupware::archive_card(card);
  ASSERT_TRUE(archive);
  EXPECT_TRUE(v1::groupware::contact::storage::check_card_payload(*archive));
  v1::store::Archive stored;
  stored.payload = *archive;
  stored.form = 2;
  auto opened = v1::groupware::contact::storage::read_archived(std::move(stored));
  ASSERT_TRUE(opened) << opened.error().to_string();
  EXPECT_EQ(v1::groupware::stored_card_index_items(77, *opened), v1::groupware::card_index_items(77, card));
  EXPECT_EQ(v1::groupware::stored_card_text_fingerprint(*opened), v1::groupware::card_text_fingerprint(card));
  EXPECT_EQ(v1::groupware::stored_card_first_email(*opened), "alexandra.example@example.com");
}

TEST(CardRecord, TakesTheFirstUidAndMeasuresUnknownVersionsAs40) {
  const auto card = parse_card("BEGIN:VCARD\r\nVERSION:5.0\r\nUID:first\r\nUID:second\r\nFN:A\r\nEND:VCARD\r\n");
  EXPECT_EQ(card_uid(card), "first");
  EXPECT_EQ(card_version(card), v1::quillet::VCardVersion::V4_0);
  EXPECT_EQ(card_text_size(card, card_version(card)), card.text_size(v1::quillet::VCardVersion::V4_0));
  const auto three = parse_card("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n");
  EXPECT_EQ(card_version(three), v1::quillet::VCardVersion::V3_0);
  EXPECT_EQ(card_uid(three), "");

  ContactCardRecord record;
  record.names = {{"a.vcf", 3}, {"this-name-is-longer.vcf", 4}};
  record.uid = "u";
  record.display_name = "Display name over eight";
  record.text_size = 9;
  auto archive = record.archive();
  ASSERT_TRUE(archive);
  EXPECT_EQ(v1::groupware::stored_card_record_size(*archive), 9u);
  ContactCardRecord flagged = record;
  flagged.flags = 0x3;
  EXPECT_EQ(flagged.field_hash(), record.field_hash());
}

struct CardTarget {
  TempDir dir;
  v1::store::Store store = test_support::store_with_tables(dir.path() / "v1.sqlite");
  v1::common::Server server;
  model::KeptBlobs kept;
  std::vector<model::ReportItem> items;

  writer::WriteContext context(uint8_t existing = 0) {
    return writer::WriteContext{store, server, std::nullopt, {kCardAccount, std::nullopt}, kCardAccount, existing,
                                kept, items};
  }
  std::optional<v1::store::Archive> value(uint32_t id, uint8_t field) {
    auto got = store.get_archive(v1::store::ValueKey{kCardAccount, 11, id, v1::store::Property{field}});
    EXPECT_TRUE(got);
    return got ? std::move(*got) : std::nullopt;
  }
};

model::SourceObject card_object(uint32_t id, std::string text) {
  records::ContactCard c;
  c.document_id = id;
  c.hrefs = {{"card.vcf", 1}};
  c.vcard = std::move(text);
  c.timestamps = {5, 6};
  return model::SourceObject(id, false, c);
}

TEST(CardWriter, StoresTheFirstCardOfATextAndSkipsWhatIsNotACard) {
  CardTarget t;
  std::vector<model::SourceObject> objects = {
      card_object(1, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"),
      card_object(2, "BEGIN:VCARD\r\nUID:one\r\nFN:One\r\nEND:VCARD\r\nBEGIN:VCARD\r\nUID:two\r\nEND:VCARD\r\n")};
  auto context = t.context();
  ASSERT_TRUE(write_contact_cards(context, objects));
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].message, "the vCard does not parse in v1");
  EXPECT_EQ(t.items[0].category, model::ReportCategory::Failed);
  EXPECT_EQ(t.items[0].severity, model::Severity::Error);
  EXPECT_FALSE(t.value(1, 50));

  auto record = t.value(2, 50);
  ASSERT_TRUE(record);
  const auto& payload = record->payload;
  const std::size_t root = payload.size() - 51;
  EXPECT_EQ(payload[root + 8], 'o');
  EXPECT_EQ(payload[root + 10], 'e');
  EXPECT_EQ(payload[root + 11], 0xFF);
  auto card = t.value(2, 2);
  ASSERT_TRUE(card);
  EXPECT_TRUE(v1::groupware::contact::storage::check_card_payload(card->payload));
}

TEST(CardWriter, RewritesAStoredCardAsAnUpdate) {
  CardTarget t;
  std::vector<model::SourceObject> objects = {
      card_object(3, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Before\r\nEMAIL:a@example.com\r\nEND:VCARD\r\n")};
  auto first = t.context(0);
  ASSERT_TRUE(write_contact_cards(first, objects));
  objects = {card_object(3, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:After\r\nEMAIL:b@example.com\r\nEND:VCARD\r\n")};
  auto second = t.context(1);
  ASSERT_TRUE(write_contact_cards(second, objects));
  auto card = t.value(3, 2);
  ASSERT_TRUE(card);
  v1::store::Archive stored = *card;
  auto opened = v1::groupware::contact::storage::read_archived(std::move(stored));
  ASSERT_TRUE(opened);
  EXPECT_EQ(v1::groupware::stored_card_first_email(*opened), "b@example.com");
}

}  // namespace
}  // namespace target_v1::groupware
