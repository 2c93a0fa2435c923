// Fixed bytes of the archived groupware and file values and of the archived
// calendar and contact objects inside them.
#include <gtest/gtest.h>

#include "support/hex.h"
#include "v016/quillet/entry.h"
#include "v016/store/archive.h"
#include "v016/store/archived_groupware.h"

namespace {

using support::hex;
using v016::store::Bytes;
namespace q = v016::quillet;
namespace store = v016::store;

// The payload of a value written with the 13-byte trailer (0xE0) or the
// 5-byte one (0xA0).
Bytes groupware_payload(const store::Result<Bytes>& stored) {
  EXPECT_TRUE(stored.has_value());
  if (!stored) return {};
  const std::size_t trailer = stored->back() == 0xE0 ? 13 : 5;
  return Bytes(stored->begin(), stored->end() - static_cast<std::ptrdiff_t>(trailer));
}

Bytes slice(const Bytes& b, std::size_t at, std::size_t n) {
  EXPECT_LE(at + n, b.size());
  if (at + n > b.size()) return {};
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

q::ICalendar parse_calendar(std::string_view text) {
  q::Parser p(text);
  q::Entry e = p.entry();
  EXPECT_TRUE(std::holds_alternative<q::ICalendar>(e.value)) << text;
  return std::holds_alternative<q::ICalendar>(e.value) ? std::get<q::ICalendar>(e.value) : q::ICalendar{};
}

q::VCard parse_card(std::string_view text) {
  q::Parser p(text);
  q::Entry e = p.entry();
  EXPECT_TRUE(std::holds_alternative<q::VCard>(e.value)) << text;
  return std::holds_alternative<q::VCard>(e.value) ? std::get<q::VCard>(e.value) : q::VCard{};
}

// An event whose only component list is `cal` and nothing else.
Bytes event_payload(const q::ICalendar& cal) {
  store::CalendarEvent event;
  event.data.components = cal.components;
  return groupware_payload(store::encode_calendar_event(event));
}

// The position of the component array of an event payload, and of the
// entry array of its component `c`.
std::size_t list_target(const Bytes& p, std::size_t field) {
  // The little-endian offset is read unsigned, then taken as signed (a
  // negative offset points back).
  uint32_t raw = 0;
  for (int i = 3; i >= 0; --i) raw = raw * 256 + p[field + static_cast<std::size_t>(i)];
  return static_cast<std::size_t>(static_cast<int64_t>(field) + static_cast<int32_t>(raw));
}

TEST(ArchivedGroupware, GroupwareValuesCarryVersionOne) {
  auto stored = store::encode_address_book(store::AddressBook{});
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(Bytes(stored->end() - 9, stored->end()), hex("00 00 00 00 00 00 00 01 E0"));
  auto notification = store::encode_calendar_event_notification(store::CalendarEventNotification{});
  ASSERT_TRUE(notification.has_value());
  EXPECT_EQ(notification->size(), 56u + 5);
  EXPECT_EQ(notification->back(), 0xA0);
}

TEST(ArchivedGroupware, EmptyAddressBookIsNameAndRoot) {
  store::AddressBook book;
  book.name = "Personal contacts";
  book.timestamps = {5, 6};
  const Bytes p = groupware_payload(store::encode_address_book(book));
  ASSERT_EQ(p.size(), 24u + 56);
  EXPECT_EQ(slice(p, 0, 24), support::concat(support::text_bytes("Personal contacts"), hex("00 00 00 00 00 00 00")));
  // The empty lists point where their arrays would start: 20 (after the
  // name's padding to 4) and 24 for the access list (aligned to 8).
  EXPECT_EQ(slice(p, 24, 56), hex("91 00 00 00 E8 FF FF FF  F4 FF FF FF 00 00 00 00  EC FF FF FF 00 00 00 00"
                                  "E4 FF FF FF 00 00 00 00  E0 FF FF FF 00 00 00 00"
                                  "05 00 00 00 00 00 00 00  06 00 00 00 00 00 00 00"));
}

TEST(ArchivedGroupware, FileNodeNamesAndMissingFile) {
  store::FileNode folder;
  folder.name = "12345678";  // 8 bytes: inline
  Bytes p = groupware_payload(store::encode_file_node(folder));
  ASSERT_EQ(p.size(), 112u);
  EXPECT_EQ(slice(p, 4, 8), support::text_bytes("12345678"));
  EXPECT_EQ(p[24], 0);
  EXPECT_EQ(slice(p, 28, 52), Bytes(52, 0));

  store::FileNode file;
  file.parent = 3;
  file.name = "123456789";
  file.file = store::StoredFile{{}, 100, "text/plain", true};
  file.file->blob_hash.fill(0x11);
  p = groupware_payload(store::encode_file_node(file));
  ASSERT_EQ(p.size(), 24u + 112);  // 9 + 10 text bytes, padding to 8, root
  EXPECT_EQ(slice(p, 0, 19), support::text_bytes("123456789text/plain"));
  const std::size_t r = 24;
  EXPECT_EQ(p[r + 24], 1);
  EXPECT_EQ(slice(p, r + 28, 32), Bytes(32, 0x11));
  EXPECT_EQ(slice(p, r + 60, 24), hex("64 00 00 00 01 00 00 00 8A 00 00 00 AD FF FF FF 01 00 00 00"
                                      "00 00 00 00"));
}

TEST(ArchivedGroupware, DeadPropertyElementWithText) {
  store::FileNode node;
  node.name = "n";
  node.dead_properties = {{store::DeadProperty::Kind::Start, "x:color", std::nullopt},
                          {store::DeadProperty::Kind::Text, "red", std::nullopt},
                          {store::DeadProperty::Kind::End, "", std::nullopt}};
  const Bytes p = groupware_payload(store::encode_file_node(node));
  ASSERT_EQ(p.size(), 72u + 112);
  EXPECT_EQ(slice(p, 0, 72), hex("00 00 00 00 78 3A 63 6F 6C 6F 72 FF 00 00 00 00 00 00 00 00 00 00 00 00"
                                 "02 00 00 00 72 65 64 FF FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"
                                 "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(ArchivedGroupware, CalendarPreferencesZoneAndAlerts) {
  store::Calendar cal;
  cal.name = "Work";
  store::CalendarPreferences pref;
  pref.account_id = 2;
  pref.name = "Work";
  pref.time_zone = uint16_t{315};
  pref.default_alerts = {{"a", q::ICalendarDuration{true, 0, 0, 0, 15, 0}, 0}};
  cal.preferences = {pref, pref};
  cal.preferences[1].account_id = 3;
  cal.preferences[1].time_zone = std::monostate{};
  cal.preferences[1].default_alerts.clear();
  const Bytes p = groupware_payload(store::encode_calendar(cal));
  // Alert (36) at 0, preferences (2 x 64) at 36, root at 168.
  ASSERT_EQ(p.size(), 168u + 56);
  EXPECT_EQ(slice(p, 0, 36), hex("61 FF FF FF FF FF FF FF 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                 "0F 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(slice(p, 36 + 44, 12), hex("00 00 3B 01 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(slice(p, 36, 4), hex("02 00 00 00"));
  EXPECT_EQ(slice(p, 100, 4), hex("03 00 00 00"));
  EXPECT_EQ(slice(p, 100 + 44, 12), hex("02 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(slice(p, 100 + 56, 8), hex("88 FF FF FF 00 00 00 00")) << "an empty alert list points after its padding";
}

TEST(ArchivedGroupware, TimeRangeZoneCodes) {
  const std::pair<int, uint16_t> cases[] = {{60, 0x85DC}, {-300, 0x8474}, {0, 0x85A0}, {1439, 0x8B3F}};
  for (const auto& [minutes, code] : cases) EXPECT_EQ(store::TimeZoneCode::fixed_offset(minutes), code) << minutes;
  store::CalendarEvent event;
  event.data.time_ranges = {{0, store::TimeZoneCode::fixed_offset(60), store::TimeZoneCode::kNone, 3600, "\x01\x02"}};
  const Bytes p = groupware_payload(store::encode_calendar_event(event));
  // Instance bytes at 0, padding, the time range at 4, the root at 24.
  ASSERT_EQ(p.size(), 24u + 112);
  EXPECT_EQ(slice(p, 4, 20), hex("00 00 DC 85 00 80 00 00 10 0E 00 00 F0 FF FF FF 02 00 00 00"));
  EXPECT_EQ(slice(p, 24 + 8, 16), Bytes(16, 0)) << "no display name; padding at 16";
}

TEST(ArchivedGroupware, RecurrenceRuleWeekdays) {
  const Bytes p = event_payload(parse_calendar(
      "BEGIN:VEVENT\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,-1FR\r\nEND:VEVENT\r\n"));
  // The weekday array (2 x 6 at 0), the rule (116 at 12), the value item.
  ASSERT_GE(p.size(), 128u);
  EXPECT_EQ(slice(p, 0, 12), hex("00 00 00 00 01 00  01 00 FF FF 05 00"));
  EXPECT_EQ(p[12], 2);
  EXPECT_EQ(slice(p, 12 + 108, 6), Bytes(6, 0));
  EXPECT_EQ(slice(p, 12 + 60, 8), hex("B8 FF FF FF 02 00 00 00"));
}

TEST(ArchivedGroupware, PropertyAndParameterTags) {
  const Bytes p = event_payload(parse_calendar(
      "BEGIN:VEVENT\r\nX-ABC:1\r\nDTSTART:20240101T100000Z\r\n"
      "ATTENDEE;PARTSTAT=ACCEPTED;ROLE=CHAIR:mailto:a@b.c\r\nEND:VEVENT\r\n"));
  const std::size_t root = p.size() - 112;
  const std::size_t component = list_target(p, root + 24);
  const std::size_t entries = list_target(p, component + 12);
  EXPECT_EQ(slice(p, entries, 12), hex("02 00 00 00 58 2D 41 42 43 FF FF FF"));
  EXPECT_EQ(slice(p, entries + 28, 12), hex("16 00 00 00 00 00 00 00 00 00 00 00"));
  const std::size_t params = list_target(p, entries + 56 + 12);
  EXPECT_EQ(slice(p, params, 1), hex("0B"));
  EXPECT_EQ(slice(p, params + 16, 2), hex("06 01"));
  EXPECT_EQ(slice(p, params + 48, 1), hex("0F"));
  EXPECT_EQ(slice(p, params + 48 + 16, 2), hex("09 00"));
}

TEST(ArchivedGroupware, ContactCardEntries) {
  store::ContactCard card;
  card.card = parse_card("BEGIN:VCARD\r\nVERSION:4.0\r\nitem1.FN:Jane\r\nTEL;TYPE=cell:+1\r\nEND:VCARD\r\n").entries;
  const Bytes p = groupware_payload(store::encode_contact_card(card));
  const std::size_t root = p.size() - 64;
  EXPECT_EQ(slice(p, root + 36, 4), Bytes(4, 0));
  EXPECT_EQ(slice(p, root + 60, 4), Bytes(4, 0));
  const std::size_t entries = list_target(p, root + 20);
  std::size_t fn = entries;
  while (p[fn + 12] != 6) fn += 40;
  EXPECT_EQ(slice(p, fn, 16), hex("01 00 00 00 69 74 65 6D 31 FF FF FF 06 00 00 00"));
  std::size_t tel = entries;
  while (p[tel + 12] != 14) tel += 40;
  const std::size_t param = list_target(p, tel + 24);
  EXPECT_EQ(p[param], 6);
  EXPECT_EQ(slice(p, param + 16, 2), hex("05 1B"));
}

TEST(ArchivedGroupware, NotificationChangedByAccount) {
  store::CalendarEventNotification n;
  n.changed_by = uint32_t{42};
  n.event_id = 7;
  const Bytes p = groupware_payload(store::encode_calendar_event_notification(n));
  ASSERT_EQ(p.size(), 56u);
  EXPECT_EQ(slice(p, 8, 20), hex("01 00 00 00 07 00 00 00 00 00 00 00 2A 00 00 00 00 00 00 00"));
}

}  // namespace
