// Groupware and file values written by the version 0.16 archive writers
// read back equal through the source's decoders, both trusted (with their
// check value) and validated in full (as a value without one).
#include <gtest/gtest.h>

#include <variant>

#include "source_v016/calendar_archive.h"
#include "source_v016/records_groupware.h"
#include "source_v016/vcard_archive.h"
#include "v016/quillet/entry.h"
#include "v016/store/archive.h"
#include "v016/store/archived_groupware.h"

namespace source_v016 {
namespace {

using v016::store::Archive;
namespace q = v016::quillet;
namespace store = v016::store;

const char* const kEventText =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n"
    "BEGIN:VEVENT\r\nUID:event-1@example.org\r\nDTSTART;TZID=Europe/Berlin:20240105T100000\r\n"
    "DURATION:PT1H30M\r\nRRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO,-1FR;WKST=MO\r\n"
    "EXDATE:20240112T100000Z,20240119T100000Z\r\nSUMMARY:Weekly sync with a longer summary\r\n"
    "ATTENDEE;CN=Jane Doe;PARTSTAT=ACCEPTED;ROLE=CHAIR;RSVP=TRUE:mailto:jane@example.org\r\n"
    "ATTACH;FMTTYPE=text/plain;ENCODING=BASE64;VALUE=BINARY:aGVsbG8=\r\n"
    "FREEBUSY:19970308T160000Z/PT8H30M\r\nGEO:37.386013;-122.082932\r\nPRIORITY:5\r\n"
    "X-CUSTOM-PROPERTY;X-PARAM=value:some text\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=END:-PT15M\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n"
    "END:VEVENT\r\nBEGIN:X-OTHER-COMPONENT\r\nX-A:1\r\nEND:X-OTHER-COMPONENT\r\nEND:VCALENDAR\r\n";

const char* const kCardText =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\r\nN:Doe;Jane;;Dr.;\r\nitem1.EMAIL;TYPE=work,pref:jane@example.org\r\n"
    "TEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\r\nBDAY:--0415\r\nGENDER:F\r\nREV:20240101T000000Z\r\n"
    "X-SOCIAL;X-SERVICE=example:janedoe\r\nEND:VCARD\r\n";

template <class T>
T parsed_entry(const char* text) {
  q::Parser p(text);
  q::Entry e = p.entry();
  EXPECT_TRUE(std::holds_alternative<T>(e.value));
  return std::holds_alternative<T>(e.value) ? std::get<T>(e.value) : T{};
}

// The archive of a written value, and the same payload without a check
// value (which the decoders validate in full).
std::pair<Archive, Archive> written_pair(const store::Result<store::Bytes>& stored) {
  EXPECT_TRUE(stored.has_value());
  auto trusted = Archive::unpack(*stored);
  EXPECT_TRUE(trusted.has_value());
  Archive untrusted{trusted->payload.clone(), v016::store::ArchiveVersion::unversioned()};
  return {std::move(*trusted), std::move(untrusted)};
}

template <class T>
T decoded_both(model::Collection collection, const store::Result<store::Bytes>& stored) {
  auto [trusted, untrusted] = written_pair(stored);
  auto checked = records::decode_groupware(collection, untrusted, 9);
  EXPECT_TRUE(checked.has_value()) << (checked ? "" : checked.error().message());
  auto object = records::decode_groupware(collection, trusted, 9);
  EXPECT_TRUE(object.has_value()) << (object ? "" : object.error().message());
  if (!object || !checked) return T{};
  EXPECT_EQ(std::get<T>(checked->value), std::get<T>(object->value));
  return std::get<T>(object->value);
}

std::vector<DeadPropertyTag> decoded_tags(const std::vector<store::DeadProperty>& in) {
  std::vector<DeadPropertyTag> out;
  for (const auto& d : in) {
    out.push_back({static_cast<DeadPropertyTag::Kind>(d.kind), d.kind == store::DeadProperty::Kind::End ? "" : d.text,
                   d.attributes});
  }
  return out;
}

const std::vector<store::DeadProperty> kDeadProperties = {
    {store::DeadProperty::Kind::Start, "x:color", "xmlns:x=\"urn:example\""},
    {store::DeadProperty::Kind::Text, "a rather long text value", std::nullopt},
    {store::DeadProperty::Kind::End, "", std::nullopt}};

TEST(ArchiveRoundTripGroupware, CalendarEventComponents) {
  store::CalendarEvent event;
  event.names = {{"event-1.ics", 4}, {"copy-of-event.ics", 5}};
  event.display_name = "Weekly sync";
  event.data.components = parsed_entry<q::ICalendar>(kEventText).components;
  event.data.time_ranges = {{1, 12, store::TimeZoneCode::fixed_offset(60), 5400, std::string("\x00\x05\x80", 3)}};
  event.data.alarms = {{1, 1, 1, -900, 1}};
  event.data.base_time = 1704445200;
  event.data.further = {1, 2, 3, 4, 5, 6, 7, 8};
  event.preferences = {{3, 1, parsed_entry<q::ICalendar>(kEventText).components[1].entries, {}}};
  event.flags = 2;
  event.dead_properties = kDeadProperties;
  event.size = 900;
  event.timestamps = {11, 12};
  event.schedule_tag = 77;
  const auto stored = store::encode_calendar_event(event);
  auto record = decoded_both<records::CalendarEvent>(model::Collection::CalendarEvent, stored);
  ASSERT_EQ(record.hrefs.size(), 2u);
  EXPECT_EQ(record.hrefs[1], (records::Href{"copy-of-event.ics", 5}));
  EXPECT_EQ(record.display_name, event.display_name);
  ASSERT_EQ(record.list32.size(), 1u);
  EXPECT_EQ(record.list32[0].bytes, event.data.time_ranges[0].instances);
  ASSERT_EQ(record.list40.size(), 1u);
  EXPECT_EQ(record.list40[0].value, static_cast<uint64_t>(-900));
  EXPECT_EQ(record.flags, 2);
  EXPECT_EQ(record.dead_properties, decoded_tags(kDeadProperties));
  EXPECT_EQ(record.number, 900u);
  EXPECT_EQ(record.timestamps, (records::Timestamps{11, 12}));
  EXPECT_EQ(record.schedule_tag, 77u);

  auto [trusted, untrusted] = written_pair(stored);
  const auto payload = trusted.payload.view();
  const std::size_t root = payload.size() - 112;
  EXPECT_EQ(decode_icalendar_components(payload, root + 24), event.data.components);
}

TEST(ArchiveRoundTripGroupware, ContactCards) {
  store::ContactCard card;
  card.names = {{"jane.vcf", 2}};
  card.card = parsed_entry<q::VCard>(kCardText).entries;
  card.dead_properties = kDeadProperties;
  card.timestamps = {1, 2};
  card.size = 300;
  const auto stored = store::encode_contact_card(card);
  auto record = decoded_both<records::ContactCard>(model::Collection::ContactCard, stored);
  EXPECT_EQ(record.hrefs, (std::vector<records::Href>{{"jane.vcf", 2}}));
  EXPECT_FALSE(record.display_name.has_value());
  EXPECT_EQ(record.number, 300u);
  EXPECT_EQ(record.dead_properties, decoded_tags(kDeadProperties));
  auto [trusted, untrusted] = written_pair(stored);
  const auto payload = trusted.payload.view();
  EXPECT_EQ(decode_vcard_entries(payload, payload.size() - 64 + 20), card.card);
}

TEST(ArchiveRoundTripGroupware, CalendarsAndAddressBooks) {
  store::Calendar cal;
  cal.name = "Team calendar with a long name";
  store::CalendarPreferences known;
  known.account_id = 2;
  known.name = "Team";
  known.description = "Shared with the whole team";
  known.sort_order = 3;
  known.color = "#ff0000";
  known.flags = 5;
  known.time_zone = uint16_t{315};
  known.default_alerts = {{"alert-number-one", q::ICalendarDuration{true, 0, 0, 0, 15, 0}, 1}};
  store::CalendarPreferences custom = known;
  custom.account_id = 3;
  custom.time_zone = parsed_entry<q::ICalendar>(
                         "BEGIN:VTIMEZONE\r\nTZID:Custom/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                         "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n")
                         .components;
  store::CalendarPreferences none = known;
  none.account_id = 4;
  none.time_zone = std::monostate{};
  none.default_alerts.clear();
  cal.preferences = {known, custom, none};
  cal.acl = {{2, 7}, {3, 1}};
  cal.supported_components = 0x1F;
  cal.dead_properties = kDeadProperties;
  cal.timestamps = {3, 4};
  auto record = decoded_both<records::Calendar>(model::Collection::Calendar, store::encode_calendar(cal));
  EXPECT_EQ(record.name, cal.name);
  ASSERT_EQ(record.preferences.size(), 3u);
  EXPECT_EQ(record.preferences[0].account_id, 2u);
  EXPECT_EQ(record.preferences[0].description, known.description);
  EXPECT_EQ(record.preferences[0].color, known.color);
  EXPECT_EQ(record.preferences[0].sort_order, 3u);
  EXPECT_EQ(record.preferences[0].flags, 5);
  ASSERT_EQ(record.preferences[0].default_alerts.size(), 1u);
  EXPECT_EQ(record.preferences[0].default_alerts[0].text, "alert-number-one");
  EXPECT_EQ(record.preferences[0].default_alerts[0].duration, "-PT15M");
  EXPECT_TRUE(record.preferences[1].custom_time_zone.has_value());
  EXPECT_FALSE(record.preferences[2].time_zone.has_value());
  EXPECT_EQ(record.acls, (std::vector<records::AclEntry>{{2, 7}, {3, 1}}));
  EXPECT_EQ(record.supported_components, 0x1Fu);
  EXPECT_EQ(record.timestamps, (records::Timestamps{3, 4}));

  store::AddressBook book;
  book.name = "Contacts";
  book.preferences = {{2, "My contacts, renamed", "With a description", 1}, {3, "B", std::nullopt, 0}};
  book.subscribers = {2, 3};
  book.dead_properties = kDeadProperties;
  book.acl = {{3, 9}};
  book.timestamps = {5, 6};
  auto books = decoded_both<records::AddressBook>(model::Collection::AddressBook, store::encode_address_book(book));
  EXPECT_EQ(books.name, "Contacts");
  ASSERT_EQ(books.preferences.size(), 2u);
  EXPECT_EQ(books.preferences[0], (records::AddressBookPreference{2, "My contacts, renamed", "With a description", 1}));
  EXPECT_EQ(books.preferences[1], (records::AddressBookPreference{3, "B", std::nullopt, 0}));
  EXPECT_EQ(books.numbers, book.subscribers);
  EXPECT_EQ(books.acls, (std::vector<records::AclEntry>{{3, 9}}));
  EXPECT_EQ(books.dead_properties, decoded_tags(kDeadProperties));
}

TEST(ArchiveRoundTripGroupware, FileNodesAndNotifications) {
  store::FileNode node;
  node.parent = 8;
  node.name = "report-2024.pdf";
  node.display_name = "Yearly report";
  node.file = store::StoredFile{{}, 12345, "application/pdf", true};
  node.file->blob_hash.fill(0x5A);
  node.timestamps = {7, 8};
  node.dead_properties = kDeadProperties;
  node.acl = {{4, 2}};
  auto file = decoded_both<records::FileNode>(model::Collection::FileNode, store::encode_file_node(node));
  EXPECT_EQ(file.parent, 7u);
  EXPECT_EQ(file.name, node.name);
  EXPECT_EQ(file.display_name, node.display_name);
  ASSERT_TRUE(file.file.has_value());
  EXPECT_EQ(file.file->blob_hash, node.file->blob_hash);
  EXPECT_EQ(file.file->size, 12345u);
  EXPECT_EQ(file.file->media_type, "application/pdf");
  EXPECT_TRUE(file.file->flag);
  EXPECT_EQ(file.acls, (std::vector<records::AclEntry>{{4, 2}}));

  for (const std::variant<uint32_t, std::string>& by : {std::variant<uint32_t, std::string>(uint32_t{6}),
                                                        std::variant<uint32_t, std::string>("someone@example.org")}) {
    store::CalendarEventNotification n;
    n.components = parsed_entry<q::ICalendar>(kEventText).components;
    n.event_id = 12;
    n.changed_by = by;
    n.flags = 3;
    n.number = 44;
    n.timestamps = {9, 10};
    auto note = decoded_both<records::CalendarEventNotification>(model::Collection::CalendarEventNotification,
                                                                 store::encode_calendar_event_notification(n));
    EXPECT_EQ(note.event_id, 12u);
    EXPECT_EQ(note.changed_by, by);
    EXPECT_EQ(note.number16, 3);
    EXPECT_EQ(note.number32, 44u);
    EXPECT_EQ(note.timestamps, (records::Timestamps{9, 10}));
    EXPECT_NE(note.icalendar.find("Weekly sync with a longer summary"), std::string::npos);
  }
}

}  // namespace
}  // namespace source_v016
