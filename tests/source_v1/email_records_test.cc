// E-mails read from their message data and metadata row, the keyword names,
// and the lookup of second values against a real SQLite store.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "source_v1/records.h"
#include "v1_store.h"
#include "v1/email/metadata.h"
#include "v1/email/metadata_row.h"

namespace source_v1::records {
namespace {

// Message data written out from its layout: mailboxes (3, uid 10) and
// (5, uid 200), thread 7, size 300, received 100, sent offset 0, keyword
// bits 0, 15 and 17, custom keyword "work", change id 42.
const v1::store::Bytes kMessageData{0x02, 0x03, 0x0A, 0x05, 0xC8, 0x01, 0x07, 0xAC, 0x02, 0x64, 0x00,
                                    0x00, 0x02, 0x80, 0x01, 0x04, 'w',  'o',  'r',  'k',  0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x2A};

// A metadata row whose raw headers are `raw`, with header offset `offset`
// and, unless `header_end` is none, one part whose header ends there (its
// body offset; the first part's header offset is always 0).
v1::store::Bytes metadata_row(const std::string& raw, uint32_t offset, std::optional<uint32_t> header_end) {
  v1::email::MessageMetadata m;
  for (std::size_t i = 0; i < 32; ++i) m.blob_hash[i] = static_cast<uint8_t>(0xA0 + i);
  m.raw_header_size = offset;
  if (header_end) {
    v1::email::MetadataPart part;
    part.offset_body = *header_end;  // a compressed tail must decompress to this length
    m.parts.push_back(part);
  }
  auto row = v1::email::write_metadata_row(m, raw);
  EXPECT_TRUE(row) << row.error().to_string();
  return row ? *row : v1::store::Bytes{};
}

TEST(EmailRecords, FieldsFromBothValues) {
  const std::string raw = "Subject: hello\r\nFrom: a@example.com\r\n\r\n" + std::string(40, 'x');
  auto page = decode_records(1, model::Collection::Email, {{9, kMessageData}}, {{9, metadata_row(raw, 43, 79)}});
  ASSERT_TRUE(page) << page.error().to_string();
  ASSERT_EQ(page->batch.size(), 1u) << (page->items.empty() ? "" : page->items[0].message);
  EmailRecord want;
  want.document_id = 9;
  want.keywords = {"$seen", "work"};
  want.mailboxes = {{3, 10}, {5, 200}};
  want.headers = raw.substr(0, 36);  // header end 79 less header offset 43
  want.header_offset = 43;
  want.change_id = 42;
  want.received_at = 100;
  for (std::size_t i = 0; i < 32; ++i) want.blob_hash[i] = static_cast<uint8_t>(0xA0 + i);
  want.thread_id = 7;
  want.size = 300;
  const model::SourceObject& object = page->batch.objects[0];
  EXPECT_EQ(std::get<EmailRecord>(object.value), want);
  EXPECT_EQ(object.blob, std::optional<model::BlobHash>(want.blob_hash));
  EXPECT_EQ(object.blob_size, 300u);
}

TEST(EmailRecords, HeaderLength) {
  const std::string raw60(60, 'h');
  const std::string raw200 = std::string(100, 'a') + std::string(100, 'b');  // compressed in the row
  struct Case {
    std::string raw;
    uint32_t offset;
    std::optional<uint32_t> header_end;
    std::optional<std::string> headers;  // none: truncated
  };
  const std::vector<Case> cases{
      {raw60, 0, std::nullopt, ""},
      {raw60, 10, 50, raw60.substr(0, 40)},
      {raw60, 10, 5, ""},
      {raw60, 0, 60, raw60},
      {raw60, 0, 100, std::nullopt},
      {raw200, 20, 200, raw200.substr(0, 180)},
  };
  for (const Case& c : cases) {
    auto page = decode_records(1, model::Collection::Email, {{9, kMessageData}},
                               {{9, metadata_row(c.raw, c.offset, c.header_end)}});
    ASSERT_TRUE(page) << page.error().to_string();
    if (c.headers) {
      ASSERT_EQ(page->batch.size(), 1u) << (page->items.empty() ? "" : page->items[0].message);
      const auto& m = std::get<EmailRecord>(page->batch.objects[0].value);
      EXPECT_EQ(m.headers, *c.headers);
      EXPECT_EQ(m.header_offset, c.offset);
    } else {
      EXPECT_TRUE(page->batch.empty());
      ASSERT_EQ(page->items.size(), 1u);
      EXPECT_EQ(page->items[0].message, "cannot read the v1 object: invalid v1 data: email 9 has truncated headers");
    }
  }
}

TEST(EmailRecords, BadValuesAreSkipped) {
  const v1::store::Bytes row = metadata_row("h", 0, std::nullopt);
  v1::store::Bytes short_data(kMessageData.begin(), kMessageData.begin() + 10);
  auto page = decode_records(1, model::Collection::Email, {{1, short_data}, {2, kMessageData}, {3, kMessageData}},
                             {{1, row}, {2, v1::store::Bytes{0x00, 0x01}}, {3, row}});
  ASSERT_TRUE(page) << page.error().to_string();
  ASSERT_EQ(page->batch.size(), 1u);
  EXPECT_EQ(page->batch.objects[0].document_id, 3u);
  ASSERT_EQ(page->items.size(), 2u);
  EXPECT_EQ(page->items[0].object, model::ReportObject::document(model::Collection::Email, 1));
  EXPECT_EQ(page->items[1].object, model::ReportObject::document(model::Collection::Email, 2));
}

TEST(EmailRecords, KeywordNames) {
  struct Case {
    uint32_t word;
    std::vector<std::string> custom;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases{
      {0b1101, {}, {"$answered", "$flagged", "$seen"}},
      {(1u << 0) | (1u << 15) | (1u << 17), {"custom"}, {"$seen", "custom"}},
      {(1u << 28) | (7u << 29), {}, {"$unsubscribed"}},
      {0, {"b", "a"}, {"b", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(keyword_names(c.word, c.custom), c.want) << c.word;
}

class SecondValues : public test_support::V1Store {
 protected:
  // Stores an object record (property field 50) for the document.
  void put_record(uint32_t account, uint8_t collection, uint32_t document) {
    v1::store::WriteBatch b;
    b.with_account_id(account).with_collection(collection).with_document(document);
    b.set(v1::store::Property{50}, v1::store::Bytes{1, 2, 3});
    commit(b);
  }
};

TEST_F(SecondValues, ReadAheadThenExistenceTest) {
  put_record(1, 9, 7);
  RecordContext context{&store_, 1, model::Collection::CalendarEvent, {}};
  context.secondary[7] = {0xAB};
  auto first = take_second_value(context, 7);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, std::optional<v1::store::Bytes>(v1::store::Bytes{0xAB}));
  auto again = take_second_value(context, 7);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(),
            model::Error(model::ErrorClass::Account, "invalid v1 data: calendarEvent 7 has no content"));
  auto gone = take_second_value(context, 8);
  ASSERT_TRUE(gone) << gone.error().to_string();
  EXPECT_EQ(*gone, std::nullopt);
}

TEST_F(SecondValues, EmailsWithoutMetadata) {
  put_record(1, 0, 4);
  auto page = decode_records(1, model::Collection::Email, {{4, kMessageData}, {5, kMessageData}}, {}, &store_);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_TRUE(page->batch.empty());
  ASSERT_EQ(page->items.size(), 1u);  // document 5 is gone: skipped without an item
  EXPECT_EQ(page->items[0].message, "cannot read the v1 object: invalid v1 data: email 4 has no content");
  EXPECT_EQ(page->next, std::optional<uint32_t>(5));
}

}  // namespace
}  // namespace source_v1::records
