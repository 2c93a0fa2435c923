#include <gtest/gtest.h>

#include <string>

#include "platform/hash/xxh3.h"
#include "source_v016/records_groupware.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/groupware/groupware_stored_value.h"
#include "target_v1/groupware/write_notification_record.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/write_context.h"
#include "v1/common/server.h"
#include "v1/groupware/index_items.h"
#include "v1/groupware/stored_records.h"
#include "v1/quillet/archived.h"
#include "v1/store/archive.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

using tw::testing::TempDir;
namespace records = source_v016::records;

constexpr uint32_t kNotificationAccount = 12;

TEST(StoredDataWrap, KeepsShortOrIncompressibleArchivesRawAndCompressesTheRest) {
  const v1::store::Bytes short_archive(63, 0);
  auto raw = wrap_stored_data(short_archive, 2);
  ASSERT_TRUE(raw);
  ASSERT_EQ(raw->size(), 68u);
  const auto check = static_cast<uint32_t>(platform::hash::xxh3_64(short_archive));
  EXPECT_EQ((*raw)[63], check >> 24);
  EXPECT_EQ((*raw)[66], check & 0xFF);
  EXPECT_EQ(raw->back(), 0xA0);

  const v1::store::Bytes long_archive(64, 0);
  auto compressed = wrap_stored_data(long_archive, 2);
  ASSERT_TRUE(compressed);
  EXPECT_EQ(compressed->back(), 0xA8);
  EXPECT_LT(compressed->size(), 64u);
  auto back = v1::store::Archive::unpack(*compressed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->payload, long_archive);

  v1::store::Bytes noise(64);
  uint32_t state = 0x12345678;
  for (auto& b : noise) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 24);
  }
  auto kept = wrap_stored_data(noise, 2);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size(), 69u);
  EXPECT_EQ(kept->back(), 0xA0);
  auto unpacked = v1::store::Archive::unpack(*kept);
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(unpacked->payload, noise);
}

TEST(NotificationRecordArchive, LaysTheRootAsStoredAndReadsBack) {
  NotificationRecord record;
  record.event_id = 5;
  record.changed_by = uint32_t{7};
  record.first = 0x0102;
  record.second = 2;
  record.text_size = 3;
  record.change_hash = 4;
  record.flags = 6;
  auto archive = record.archive();
  ASSERT_TRUE(archive);
  const std::string want =
      "01" "05000000"                              // event id
      "00" "07000000" "00000000"                   // changed by an account
      "f2ffffff" "00000000" "eaffffff" "00000000"  // two empty lists pointing at the root's start
      "0201000000000000" "0200000000000000"        // timestamps
      "03000000" "04000000" "0600";                // size, change hash, flags
  EXPECT_EQ(*archive, support::hex(want));
  EXPECT_EQ(v1::groupware::stored_notification_record_size(*archive), 3u);
  auto view = v1::groupware::ArchivedNotification::view(*archive);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->number(), 0x0102u);

  record.changed_by = std::string("someone@example.com");
  auto with_text = record.archive();
  ASSERT_TRUE(with_text);
  EXPECT_EQ(with_text->size(), 19u + 56u);
  EXPECT_EQ(v1::groupware::stored_notification_record_size(*with_text), 3u);
}

TEST(NotificationRecordArchive, HashesAnAbsentEventIdApartFromIdZero) {
  NotificationRecord none;
  NotificationRecord zero;
  zero.event_id = 0;
  EXPECT_NE(none.field_hash(), zero.field_hash());
}

struct NotificationTarget {
  TempDir dir;
  v1::store::Store store = test_support::store_with_tables(dir.path() / "v1.sqlite");
  v1::common::Server server;
  model::KeptBlobs kept;
  std::vector<model::ReportItem> items;

  writer::WriteContext context(uint8_t existing = 0) {
    return writer::WriteContext{store, server, std::nullopt, {kNotificationAccount, std::nullopt},
                                kNotificationAccount, existing, kept, items};
  }
  // The stored data's archive, unwrapped.
  v1::store::Bytes data(uint32_t id) {
    auto got = store.get_archive(v1::store::ValueKey{kNotificationAccount, 13, id, v1::store::Property{1}});
    EXPECT_TRUE(got && *got);
    return got && *got ? (*got)->payload : v1::store::Bytes{};
  }
};

model::SourceObject notification_object(uint32_t id, std::string text, std::optional<uint32_t> event_id,
                                        uint16_t flags = 0) {
  records::CalendarEventNotification n;
  n.document_id = id;
  n.icalendar = std::move(text);
  n.flag = event_id.has_value();
  n.event_id = event_id.value_or(0);
  n.changed_by = uint32_t{3};
  n.number16 = flags;
  n.timestamps = {100, 200};
  return model::SourceObject(id, false, n);
}

// The event copy stored in a notification's data, when one is stored.
std::optional<v1::quillet::ICalendar> stored_event_copy(const v1::store::Bytes& data) {
  if (data.size() < kNotificationDataRoot || data[data.size() - 9] != 1) return std::nullopt;
  return v1::quillet::read_archived_icalendar(data);
}

const char* const kReply =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:REPLY\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:u1\r\n"
    "DTSTART:20260101T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

TEST(NotificationWriter, StoresTheMessageWithoutMethodWhenTheEventIsNotStored) {
  NotificationTarget t;
  std::vector<model::SourceObject> objects = {notification_object(1, kReply, 77)};
  auto context = t.context();
  ASSERT_TRUE(write_event_notifications(context, objects));
  EXPECT_TRUE(t.items.empty());
  auto copy = stored_event_copy(t.data(1));
  ASSERT_TRUE(copy);
  ASSERT_FALSE(copy->components.empty());
  for (const auto& entry : copy->components.front().entries) {
    EXPECT_NE(entry.name.member(), v1::quillet::ICalendarProperty::kMethod);
  }
  auto record = t.store.get_archive(v1::store::ValueKey{kNotificationAccount, 13, 1, v1::store::Property{50}});
  ASSERT_TRUE(record && *record);
  auto view = v1::groupware::ArchivedNotification::view((*record)->payload);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->number(), 100u);
}

TEST(NotificationWriter, ReportsUnreadableMessagesAndDropsMixedCopies) {
  NotificationTarget t;
  const std::string mixed =
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nUID:b\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  std::vector<model::SourceObject> objects = {notification_object(1, "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n", 1),
                                              notification_object(2, mixed, std::nullopt)};
  auto context = t.context();
  ASSERT_TRUE(write_event_notifications(context, objects));
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].message, "the scheduling message does not parse in v1");
  EXPECT_EQ(t.items[0].category, model::ReportCategory::Failed);
  EXPECT_EQ(t.items[0].object, model::ReportObject::document(model::Collection::CalendarEventNotification, 1));
  EXPECT_FALSE(stored_event_copy(t.data(2)));
}

TEST(NotificationWriter, RewritesAStoredNotification) {
  NotificationTarget t;
  std::vector<model::SourceObject> objects = {notification_object(4, kReply, std::nullopt)};
  auto first = t.context(0);
  ASSERT_TRUE(write_event_notifications(first, objects));
  auto second = t.context(1);
  ASSERT_TRUE(write_event_notifications(second, objects));
  EXPECT_TRUE(t.items.empty());
}

}  // namespace
}  // namespace target_v1::groupware
