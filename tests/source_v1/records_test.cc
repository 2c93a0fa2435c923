// The record decoder: mailboxes written by the store's own mailbox writer,
// and the error rule for records that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "source_v1/records.h"
#include "v1/email/archived_values.h"
#include "v1/store/archive.h"

namespace source_v1::records {
namespace {

v1::store::Bytes checked_block(v1::store::Bytes payload) {
  auto sealed = v1::store::Archive::seal(std::move(payload), SIZE_MAX);
  EXPECT_TRUE(sealed);
  return *sealed;
}

v1::store::Bytes plain_block(v1::store::Bytes payload) {
  payload.push_back(0x80);
  return payload;
}

v1::email::MailboxValue sample_mailbox(std::string name) {
  v1::email::MailboxValue v;
  v.name = std::move(name);
  v.parent_id = 5;
  v.number = 3;
  v.value = 77;
  v.list = {1, 2};
  v.access = {{9, 0x55}, {4, 1}};
  v.flags = 0x00F1;
  return v;
}

TEST(MailboxRecords, RoundTripCheckedAndPlain) {
  for (const std::string name : {"Inbox", "A mailbox name longer than eight bytes"}) {
    auto payload = v1::email::archive_value(sample_mailbox(name));
    ASSERT_TRUE(payload) << payload.error();
    MailboxRecord want{7, name, 4, 3, 77, {1, 2}, {{0x55, 9}, {1, 4}}, "inbox"};
    for (const v1::store::Bytes& block : {checked_block(*payload), plain_block(*payload)}) {
      auto page = decode_records(1, model::Collection::Mailbox, {{7, block}}, {});
      ASSERT_TRUE(page) << page.error().to_string();
      ASSERT_EQ(page->batch.objects.size(), 1u) << (page->items.empty() ? "" : page->items[0].message);
      EXPECT_EQ(std::get<MailboxRecord>(page->batch.objects[0].value), want);
      EXPECT_TRUE(page->items.empty());
    }
  }
  v1::email::MailboxValue top;
  top.name = "x";
  auto payload = v1::email::archive_value(top);
  ASSERT_TRUE(payload);
  auto page = decode_records(1, model::Collection::Mailbox, {{2, checked_block(*payload)}}, {});
  ASSERT_TRUE(page);
  const auto& m = std::get<MailboxRecord>(page->batch.objects[0].value);
  EXPECT_EQ(m.parent, std::nullopt);
  EXPECT_EQ(m.sort_order, std::nullopt);
  EXPECT_EQ(m.role, std::nullopt);
}

TEST(MailboxRecords, Roles) {
  struct Case {
    uint16_t flags;
    std::optional<std::string_view> want;
  };
  for (const Case& c : {Case{0x00F1, "inbox"}, Case{0x000C, std::nullopt}, Case{0, std::nullopt},
                        Case{0x0002, "trash"}, Case{0xFF0B, "snoozed"}, Case{0x000F, std::nullopt}}) {
    EXPECT_EQ(mailbox_role(c.flags), c.want) << c.flags;
  }
}

TEST(MailboxRecords, UnreadableRecordsBecomeSkippedItems) {
  auto good = v1::email::archive_value(sample_mailbox("ok"));
  ASSERT_TRUE(good);
  const v1::store::Bytes short_payload(38, 0);
  auto page = decode_records(1, model::Collection::Mailbox,
                             {{3, checked_block(short_payload)}, {4, checked_block(*good)},
                              {5, plain_block(short_payload)}, {6, v1::store::Bytes{}}},
                             {});
  ASSERT_TRUE(page) << page.error().to_string();
  ASSERT_EQ(page->batch.objects.size(), 1u);
  EXPECT_EQ(page->batch.objects[0].document_id, 4u);
  EXPECT_EQ(page->next, std::optional<uint32_t>(6));
  ASSERT_EQ(page->items.size(), 3u);
  const std::vector<std::pair<uint32_t, std::string>> want{
      {3, "Archive size mismatch, expected 39 bytes but got 38 bytes."},
      {5, "Archive access failed"},
      {6, ""}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const model::ReportItem& item = page->items[i];
    EXPECT_EQ(item.object, model::ReportObject::document(model::Collection::Mailbox, want[i].first));
    EXPECT_EQ(item.category, model::ReportCategory::Skipped);
    EXPECT_EQ(item.severity, model::Severity::Error);
    EXPECT_EQ(item.message.rfind("cannot read the v1 object: ", 0), 0u) << item.message;
    EXPECT_NE(item.message.find(want[i].second), std::string::npos) << item.message;
  }
}

TEST(MailboxRecords, TrustedRootWithListOutsideThePayloadIsSkipped) {
  v1::store::Bytes root(39, 0);
  root[25] = 100;  // 100 subscribers at the root's own position
  auto page = decode_records(1, model::Collection::Mailbox, {{8, checked_block(root)}}, {});
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_TRUE(page->batch.empty());
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_NE(page->items[0].message.find("deserialize"), std::string::npos) << page->items[0].message;
}

TEST(Records, CollectionsWithoutRecordsAndEmptyPages) {
  auto thread = decode_records(1, model::Collection::Thread, {}, {});
  ASSERT_FALSE(thread);
  EXPECT_EQ(thread.error(),
            model::Error(model::ErrorClass::Account, "invalid v1 data: collection thread has no records"));
  auto cards = decode_records(1, model::Collection::ContactCard, {}, {});
  ASSERT_TRUE(cards) << cards.error().to_string();
  EXPECT_TRUE(cards->batch.empty());
  EXPECT_EQ(invalid_data("x"), model::Error(model::ErrorClass::Account, "invalid v1 data: x"));
}

}  // namespace
}  // namespace source_v1::records
