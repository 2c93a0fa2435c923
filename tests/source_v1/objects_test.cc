// Object listing and reads by id against a SQLite store: paging by document
// id, the companion values of e-mails, missing ids, and the scan cursor.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "source_v1/objects.h"
#include "source_v1/source_v1.h"
#include "v1/email/archived_values.h"
#include "v1/email/metadata.h"
#include "v1/email/metadata_row.h"
#include "v1/store/archive.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

// Message data of size 300 with thread 7 and the custom keyword "work"
// (the layout the e-mail record tests spell out).
const v1::store::Bytes kListedMessageData{0x02, 0x03, 0x0A, 0x05, 0xC8, 0x01, 0x07, 0xAC, 0x02, 0x64,
                                          0x00, 0x00, 0x02, 0x80, 0x01, 0x04, 'w',  'o',  'r',  'k',
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2A};

class ObjectReads : public test_support::V1Store {
 protected:
  void put_value(uint32_t account, model::Collection c, uint32_t document, const v1::store::ValueClass& cls,
                 v1::store::Bytes value) {
    v1::store::WriteBatch b;
    b.with_account_id(account).with_collection(static_cast<uint8_t>(c)).with_document(document);
    b.set(cls, std::move(value));
    commit(b);
  }

  void put_mailbox(uint32_t account, uint32_t document, const std::string& name) {
    v1::email::MailboxValue v;
    v.name = name;
    auto payload = v1::email::archive_value(v);
    ASSERT_TRUE(payload) << payload.error();
    auto sealed = v1::store::Archive::seal(std::move(*payload), SIZE_MAX);
    ASSERT_TRUE(sealed);
    put_value(account, model::Collection::Mailbox, document, v1::store::Property{50}, *sealed);
  }

  // An e-mail whose metadata row holds the raw headers `headers`.
  void put_email(uint32_t document, const std::string& headers) {
    put_value(1, model::Collection::Email, document, v1::store::Property{50}, kListedMessageData);
    put_email_metadata(document, headers);
  }

  void put_email_metadata(uint32_t document, const std::string& headers) {
    v1::email::MessageMetadata m;
    v1::email::MetadataPart part;
    part.offset_header = static_cast<uint32_t>(headers.size());
    part.offset_body = static_cast<uint32_t>(headers.size());
    m.parts.push_back(part);
    auto row = v1::email::write_metadata_row(m, headers);
    ASSERT_TRUE(row) << row.error().to_string();
    put_value(1, model::Collection::Email, document, v1::store::AuxProperty{71}, *row);
  }

  static std::vector<std::string> mailbox_names(const model::ObjectBatch& batch) {
    std::vector<std::string> out;
    for (const auto& o : batch.objects) out.push_back(std::get<records::MailboxRecord>(o.value).name);
    return out;
  }

  static std::vector<std::string> email_headers(const model::ObjectBatch& batch) {
    std::vector<std::string> out;
    for (const auto& o : batch.objects) out.push_back(std::get<records::EmailRecord>(o.value).headers);
    return out;
  }

  static std::vector<uint8_t> cursor_of(uint32_t id) {
    return {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(id)};
  }
};

TEST_F(ObjectReads, MailboxPagesByDocumentId) {
  put_mailbox(1, 0, "zero");
  put_mailbox(1, 4, "four");
  put_mailbox(1, 300, "three hundred");
  put_mailbox(2, 1, "other account");
  SourceV1 source(store_);

  struct Case {
    std::optional<std::vector<uint8_t>> after;
    uint32_t limit;
    std::vector<std::string> names;
    std::optional<std::vector<uint8_t>> next;
  };
  const std::vector<Case> cases{
      {std::nullopt, 10, {"zero", "four", "three hundred"}, cursor_of(300)},
      {std::nullopt, 0, {"zero"}, cursor_of(0)},
      {cursor_of(0), 1, {"four"}, cursor_of(4)},
      {cursor_of(4), 5, {"three hundred"}, cursor_of(300)},
      {cursor_of(300), 5, {}, std::nullopt},
      {cursor_of(UINT32_MAX), 5, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto page = source.scan_records(1, model::Collection::Mailbox, c.after, c.limit);
    ASSERT_TRUE(page) << page.error().to_string();
    EXPECT_EQ(page->batch.collection, model::Collection::Mailbox);
    EXPECT_EQ(mailbox_names(page->batch), c.names);
    EXPECT_EQ(page->next, c.next);
    EXPECT_TRUE(page->items.empty());
  }
}

TEST_F(ObjectReads, BadCursorAndCollectionsWithoutRecords) {
  SourceV1 source(store_);
  auto bad = source.scan_records(1, model::Collection::Mailbox, std::vector<uint8_t>{1, 2, 3}, 5);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), model::Error(model::ErrorClass::Fatal, "invalid v1 scan cursor"));

  auto thread = source.scan_records(1, model::Collection::Thread, std::nullopt, 5);
  ASSERT_FALSE(thread);
  EXPECT_EQ(thread.error(),
            model::Error(model::ErrorClass::Account, "invalid v1 data: collection thread has no records"));
}

TEST_F(ObjectReads, EmailPagesCarryTheirCompanionValues) {
  put_email(5, "A: 5\r\n");
  put_email(9, "A: 9\r\n");
  put_email(12, "A: 12\r\n");
  put_email_metadata(7, "stray\r\n");  // no object value: passed on, never decoded
  SourceV1 source(store_);

  auto first = source.scan_records(1, model::Collection::Email, std::nullopt, 2);
  ASSERT_TRUE(first) << first.error().to_string();
  EXPECT_EQ(email_headers(first->batch), (std::vector<std::string>{"A: 5\r\n", "A: 9\r\n"}));
  EXPECT_EQ(first->next, cursor_of(9));
  EXPECT_TRUE(first->items.empty()) << first->items[0].message;

  auto second = source.scan_records(1, model::Collection::Email, first->next, 2);
  ASSERT_TRUE(second) << second.error().to_string();
  EXPECT_EQ(email_headers(second->batch), (std::vector<std::string>{"A: 12\r\n"}));
  ASSERT_EQ(second->batch.size(), 1u);
  EXPECT_EQ(second->batch.objects[0].blob_size, 300u);
}

TEST_F(ObjectReads, EmailWithoutCompanionIsSkipped) {
  put_value(1, model::Collection::Email, 3, v1::store::Property{50}, kListedMessageData);
  SourceV1 source(store_);
  auto page = source.scan_records(1, model::Collection::Email, std::nullopt, 10);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_TRUE(page->batch.empty());
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0].message, "cannot read the v1 object: invalid v1 data: email 3 has no content");
  EXPECT_EQ(page->next, cursor_of(3));
}

TEST_F(ObjectReads, ReadByIdLeavesOutMissingIds) {
  put_email(3, "A: 3\r\n");
  put_email(5, "A: 5\r\n");
  put_email_metadata(4, "no object\r\n");
  put_mailbox(1, 3, "three");
  SourceV1 source(store_);

  auto emails = source.read_objects(1, model::Collection::Email, {5, 4, 3});
  ASSERT_TRUE(emails) << emails.error().to_string();
  EXPECT_EQ(email_headers(emails->batch), (std::vector<std::string>{"A: 5\r\n", "A: 3\r\n"}));
  EXPECT_TRUE(emails->items.empty());

  auto mailboxes = source.read_objects(1, model::Collection::Mailbox, {1, 3, 2});
  ASSERT_TRUE(mailboxes) << mailboxes.error().to_string();
  EXPECT_EQ(mailbox_names(mailboxes->batch), (std::vector<std::string>{"three"}));

  auto none = source.read_objects(1, model::Collection::Email, {1, 2});
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->batch.empty());
  EXPECT_TRUE(none->items.empty());
}

}  // namespace
}  // namespace source_v1
