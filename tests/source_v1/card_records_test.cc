// Contact cards: records spelled out from their layout, stored cards laid by
// the card archiver, read back with and without check values.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/codec/fixed.h"
#include "source_v1/records_groupware.h"
#include "v1/groupware/card_archive.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/store/archive.h"

namespace source_v1::records {
namespace {

namespace quillet = v1::quillet;

void put_card_text(v1::store::Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), 8 - text.size(), 0xFF);
}

v1::store::Bytes card_block(v1::store::Bytes payload, bool with_check) {
  if (!with_check) {
    payload.push_back(0x80);
    return payload;
  }
  auto sealed = v1::store::Archive::seal(std::move(payload), SIZE_MAX);
  EXPECT_TRUE(sealed);
  return sealed ? *sealed : v1::store::Bytes{};
}

// One resource name ("c.vcf" in address book 6), uid "u2", display name
// "Ann", created 300, modified 400, size 90, the flags.
v1::store::Bytes card_record(uint16_t flags) {
  v1::store::Bytes out;
  put_card_text(out, "c.vcf");
  platform::codec::put_fixed_le<uint32_t>(out, 6);
  platform::codec::put_fixed_le<int32_t>(out, -12);
  platform::codec::put_fixed_le<uint32_t>(out, 1);
  put_card_text(out, "u2");
  out.push_back(1);
  put_card_text(out, "Ann");
  platform::codec::put_fixed_le<uint64_t>(out, 300);
  platform::codec::put_fixed_le<uint64_t>(out, 400);
  platform::codec::put_fixed_le<uint32_t>(out, 90);
  platform::codec::put_fixed_le<uint32_t>(out, 0);  // change hash
  platform::codec::put_fixed_le<uint16_t>(out, flags);
  return out;
}

quillet::VCard parse_stored_card(const std::string& text) {
  quillet::Parser parser(text);
  auto entry = parser.entry();
  auto* card = std::get_if<quillet::VCard>(&entry.value);
  EXPECT_NE(card, nullptr) << text;
  return card ? std::move(*card) : quillet::VCard{};
}

v1::store::Bytes stored_card(const quillet::VCard& card) {
  auto archive = v1::groupware::archive_card(card);
  EXPECT_TRUE(archive);
  return archive ? *archive : v1::store::Bytes{};
}

TEST(CardRecords, CardReadsBackInItsOwnVersion) {
  struct Case {
    std::string version_line;
    quillet::VCardVersion written;
  };
  const Case cases[] = {
      {"", quillet::VCardVersion::V4_0},
      {"VERSION:3.0\r\n", quillet::VCardVersion::V3_0},
      {"VERSION:5.0\r\n", quillet::VCardVersion::V4_0},
  };
  for (const Case& c : cases) {
    const quillet::VCard card = parse_stored_card("BEGIN:VCARD\r\n" + c.version_line +
                                                  "FN:Ann Example\r\nEMAIL;TYPE=work:ann@example.org\r\n"
                                                  "N:Example;Ann;;;\r\nEND:VCARD\r\n");
    ContactCardRecord want;
    want.document_id = 5;
    want.hrefs = {{6, "c.vcf"}};
    want.display_name = "Ann";
    want.vcard = *card.to_text(c.written);
    want.size = 90;
    want.timestamps = {300, 400};
    for (bool with_check : {true, false}) {
      auto page = decode_records(1, model::Collection::ContactCard, {{5, card_block(card_record(0), with_check)}},
                                 {{5, card_block(stored_card(card), with_check)}});
      ASSERT_TRUE(page) << page.error().to_string();
      ASSERT_EQ(page->batch.size(), 1u) << (page->items.empty() ? "" : page->items[0].message);
      const model::SourceObject& o = page->batch.objects[0];
      EXPECT_EQ(std::get<ContactCardRecord>(o.value), want) << c.version_line;
      EXPECT_EQ(o.field_lengths[0], want.vcard.size());
    }
  }
}

TEST(CardRecords, StoredBitZeroAsksForDeadProperties) {
  // Without a store a dead-property read cannot be made: stored bit 0 is the
  // reader's bit 1 and asks for one, stored bit 1 alone does not.
  const auto data = card_block(stored_card(parse_stored_card("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n")), true);
  auto bit1 = decode_records(1, model::Collection::ContactCard, {{5, card_block(card_record(0x2), true)}},
                             {{5, data}});
  ASSERT_TRUE(bit1) << bit1.error().to_string();
  EXPECT_EQ(bit1->batch.size(), 1u);
  auto bit0 = decode_records(1, model::Collection::ContactCard, {{5, card_block(card_record(0x1), true)}},
                             {{5, data}});
  ASSERT_FALSE(bit0);
  EXPECT_EQ(bit0.error().error_class(), model::ErrorClass::Fatal);
}

TEST(CardRecords, DamagedStoredCardsAreSkipped) {
  const v1::store::Bytes data = stored_card(parse_stored_card("BEGIN:VCARD\r\nFN:Ann Example\r\nEND:VCARD\r\n"));
  v1::store::Bytes bad_tag = data;
  bad_tag[bad_tag.size() - 8 - 34 + 9] = 200;  // the entry's property member
  struct Case {
    const char* what;
    v1::store::Bytes stored;
    const char* message;
  };
  const Case cases[] = {
      {"cut, validated", card_block(v1::store::Bytes(data.begin() + 10, data.end()), false), "Archive access failed"},
      {"unknown property, validated", card_block(bad_tag, false), "Archive access failed"},
      {"unknown property, trusted", card_block(bad_tag, true), "deserialize"},
  };
  for (const Case& c : cases) {
    auto page = decode_records(1, model::Collection::ContactCard, {{5, card_block(card_record(0), true)}},
                               {{5, c.stored}});
    ASSERT_TRUE(page) << page.error().to_string();
    EXPECT_TRUE(page->batch.empty()) << c.what;
    ASSERT_EQ(page->items.size(), 1u) << c.what;
    EXPECT_NE(page->items[0].message.find(c.message), std::string::npos) << c.what << ": " << page->items[0].message;
  }
}

}  // namespace
}  // namespace source_v1::records
