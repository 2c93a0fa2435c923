// Stored calendars, address books and file nodes: archives laid out by hand
// from the layout rules, the stored value with its trailer, views of the
// archives read back, and the counted sizes of both forms.
#include <gtest/gtest.h>

#include <string>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/operation.h"

namespace v1::groupware {
namespace {

using support::hex;

store::BlobHash counting_hash() {
  store::BlobHash h{};
  for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint8_t>(i + 1);
  return h;
}

FileNode sample_file() {
  FileNode node;
  node.parent_id = 1;
  node.name = "a.txt";
  node.kind = FileContent{counting_hash(), 10, "text/plain", true};
  node.dav_flags = 0x18;
  node.content_hash = 0xAABBCCDD;
  node.created = 100;
  node.modified = node.third_time = node.fourth_time = 200;
  return node;
}

Calendar sample_calendar() {
  Calendar cal;
  cal.name = "Work";
  CalendarPreferences pref;
  pref.account_id = 2;
  pref.name = "Mine";
  pref.sort_order = 1;
  pref.color = "#fff";
  pref.flags = 0x0102;
  pref.time_zone = KnownZone{0x0256};
  pref.default_alerts.push_back(DefaultAlert{"a1", {true, 0, 0, 0, 15, 0}, 2});
  cal.preferences.push_back(std::move(pref));
  cal.acls.push_back(AclGrant{5, 9});
  return cal;
}

TEST(V1StoredObjects, ArchivesLaidOutByHand) {
  Calendar empty;
  empty.supported_components = 0x0102030405060708;
  empty.dav_flags = 3;
  empty.created = 1;
  empty.modified = 2;

  AddressBook book;
  book.name = "Addresses";
  book.preferences.push_back(AddressBookPreferences{7, "Mine", "x", 5});
  book.subscribers = {9};
  book.dav_flags = 1;
  book.acls.push_back(AclGrant{0x21, 3});
  book.created = 10;
  book.modified = 11;

  FileNode folder;
  folder.name = "Docs";

  struct Case {
    const char* what;
    std::expected<Bytes, std::string> archive;
    std::string expected;
  } cases[] = {
      {"an empty calendar: eight FF, two empty lists pointing at the start",
       empty.archive(),
       "FFFFFFFFFFFFFFFF F8FFFFFF00000000 F0FFFFFF00000000 0807060504030201 03"
       "0100000000000000 0200000000000000"},
      {"a calendar with a preference (absent description, colour, known zone, one alert) and a grant",
       sample_calendar().archive(),
       // the alert at 0
       "6131FFFFFFFFFFFF 01 00000000 00000000 00000000 0F000000 00000000 0200"
       // the preference at 31
       "02000000 4D696E65FFFFFFFF 00 0000000000000000 01000000 01 23666666FFFFFFFF 0201"
       "00 5602000000000000 B4FFFFFF01000000"
       // the grant at 84, account first
       "09000000 0500000000000000"
       // the root at 96
       "576F726BFFFFFFFF B7FFFFFF01000000 E4FFFFFF01000000 0000000000000000 00"
       "0000000000000000 0000000000000000"},
      {"an address book: a nine-byte name out of line (W = 0x89) before all else",
       book.archive(),
       "416464726573736573"                                           // name at 0
       "07000000 4D696E65FFFFFFFF 01 78FFFFFFFFFFFFFF 05000000"        // preference at 9
       "09000000"                                                     // subscriber at 34
       "03000000 2100000000000000"                                    // grant at 38
       "89000000 CEFFFFFF CFFFFFFF01000000 E0FFFFFF01000000 01"        // root at 50
       "DBFFFFFF01000000 0A00000000000000 0B00000000000000"},
      {"a file with an out-of-line media type",
       sample_file().archive(),
       "746578742F706C61696E"                                         // media type at 0
       "01000000 612E747874FFFFFF"                                    // root at 10
       "01 0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20 0A000000"
       "01 8A000000C4FFFFFF 01"
       "1800 DDCCBBAA 6400000000000000 C800000000000000 C800000000000000 C800000000000000"
       "9FFFFFFF00000000 97FFFFFF00000000"},
      {"a folder: the kind is a zero tag and 46 zero bytes",
       folder.archive(),
       "00000000 446F6373FFFFFFFF 00" + std::string(92, '0') +
           "0000 00000000 0000000000000000 0000000000000000 0000000000000000 0000000000000000"
           "9FFFFFFF00000000 97FFFFFF00000000"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.archive.has_value()) << c.what;
    EXPECT_EQ(*c.archive, hex(c.expected)) << c.what;
  }
}

TEST(V1StoredObjects, TextsAroundTheInlineLimit) {
  struct Case {
    std::string name;
    std::string field;
  } cases[] = {
      {"", "FFFFFFFFFFFFFFFF"},
      {"12345678", "3132333435363738"},
      {"123456789", "89000000F7FFFFFF"},  // bytes at 0, the field at 9
      {std::string(64, 'a'), "80010000C0FFFFFF"},
  };
  for (const Case& c : cases) {
    Calendar cal;
    cal.name = c.name;
    auto archive = cal.archive();
    ASSERT_TRUE(archive.has_value());
    const std::size_t root = archive->size() - ArchivedCalendar::kRootSize;
    EXPECT_EQ(Bytes(archive->begin() + static_cast<std::ptrdiff_t>(root), archive->begin() + static_cast<std::ptrdiff_t>(root + 8)),
              hex(c.field))
        << c.name.size();
    auto view = ArchivedCalendar::view(*archive);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->name(), c.name);
  }
}

TEST(V1StoredObjects, OptionalTextsAbsentAndEmpty) {
  AddressBook book;
  book.preferences.push_back(AddressBookPreferences{1, "", std::nullopt, 0});
  book.preferences.push_back(AddressBookPreferences{1, "", std::string(), 0});
  auto archive = book.archive();
  ASSERT_TRUE(archive.has_value());
  EXPECT_EQ(Bytes(archive->begin() + 12, archive->begin() + 21), hex("00 0000000000000000"));
  EXPECT_EQ(Bytes(archive->begin() + 25 + 12, archive->begin() + 25 + 21), hex("01 FFFFFFFFFFFFFFFF"));
}

TEST(V1StoredObjects, StoredValueCarriesTheTrailer) {
  store::WriteBatch batch;
  ASSERT_TRUE(Calendar::store_archive(Calendar{}, batch).has_value());
  ASSERT_EQ(batch.ops().size(), 1u);
  const auto* op = std::get_if<store::OpValue>(&batch.ops()[0]);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->value_class, store::ValueClass(store::Property{50}));
  const auto* set = std::get_if<store::OpSetPatched>(&op->op);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->bytes.size(), 62u);
  const Bytes archive(set->bytes.begin(), set->bytes.begin() + 49);
  EXPECT_EQ(archive, hex("FFFFFFFFFFFFFFFF F8FFFFFF00000000 F0FFFFFF00000000 0000000000000000 00"
                         "0000000000000000 0000000000000000"));
  const auto check = static_cast<uint32_t>(platform::hash::xxh3_64(archive));
  Bytes trailer;
  platform::codec::put_u32_be(trailer, check);
  trailer.insert(trailer.end(), 8, 0);
  trailer.push_back(0xE0);
  EXPECT_EQ(Bytes(set->bytes.begin() + 49, set->bytes.end()), trailer);
  ASSERT_EQ(set->patches.size(), 1u);
  EXPECT_EQ(set->patches[0], (store::Patch{2, 0, 0, 53}));
  EXPECT_EQ(batch.last_check, check);
  EXPECT_EQ(batch.op_count(), 1u);
  EXPECT_EQ(batch.bytes(), 62u + store::ValueClass(store::Property{50}).serialized_size());
}

TEST(V1StoredObjects, FileNodeCarriesItsFieldHash) {
  // tag, parent, name, blob hash, size, media type, flag, dav number 3
  const Bytes hashed = hex(
      "01 01000000 0500000000000000 612E747874"
      "2000000000000000 0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20 0A000000"
      "01 0A00000000000000 746578742F706C61696E 01 03");
  const auto expected = static_cast<uint32_t>(platform::hash::xxh3_64(hashed));
  EXPECT_EQ(sample_file().field_hash(), expected);

  FileNode odd = sample_file();
  odd.dav_flags = 0x50;  // bits 3 to 6 hold 10: not hashed
  Bytes odd_hashed = hashed;
  odd_hashed.back() = 0;
  EXPECT_EQ(odd.field_hash(), static_cast<uint32_t>(platform::hash::xxh3_64(odd_hashed)));

  store::WriteBatch batch;
  ASSERT_TRUE(FileNode::store_archive(sample_file(), batch).has_value());
  EXPECT_EQ(batch.last_check, expected);
  const auto& set = std::get<store::OpSetPatched>(std::get<store::OpValue>(batch.ops()[0]).op);
  auto view = ArchivedFileNode::view(ByteView(set.bytes).first(set.bytes.size() - 13));
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->content_hash(), expected);
}

TEST(V1StoredObjects, ViewsReadTheArchivesBack) {
  Calendar cal = sample_calendar();
  auto cal_bytes = cal.archive();
  ASSERT_TRUE(cal_bytes.has_value());
  auto cal_view = ArchivedCalendar::view(*cal_bytes);
  ASSERT_TRUE(cal_view.has_value());
  EXPECT_EQ(cal_view->name(), "Work");
  EXPECT_EQ(cal_view->acls(), cal.acls);

  const FileNode file = sample_file();
  auto file_bytes = file.archive();
  ASSERT_TRUE(file_bytes.has_value());
  auto file_view = ArchivedFileNode::view(*file_bytes);
  ASSERT_TRUE(file_view.has_value());
  EXPECT_EQ(file_view->name(), "a.txt");
  EXPECT_EQ(file_view->kind_tag(), 1);
  EXPECT_EQ(file_view->blob_hash(), counting_hash());
  EXPECT_EQ(file_view->size(), 10u);
  EXPECT_EQ(file_view->media_type(), "text/plain");
}

TEST(V1StoredObjects, DamagedArchivesAreRefused) {
  auto cal = sample_calendar().archive();
  auto file = sample_file().archive();
  ASSERT_TRUE(cal && file);
  Bytes short_cal(cal->begin() + 1, cal->end());        // the preference list now points before the start
  Bytes bad_zone = *cal;
  bad_zone[31 + 36] = 3;                                // no such zone tag
  Bytes bad_kind = *file;
  bad_kind[10 + 12] = 3;                                // no such kind
  Bytes text_after = *file;
  text_after[10 + 49 + 1 + 4] = 0x10;                   // the media type now points after its field
  struct Case {
    const char* what;
    bool refused;
  } cases[] = {
      {"a calendar of 48 bytes", !ArchivedCalendar::view(ByteView(*cal).first(48)).has_value()},
      {"a list reaching before the archive", !ArchivedCalendar::view(short_cal).has_value()},
      {"an unknown zone tag", !ArchivedCalendar::view(bad_zone).has_value()},
      {"an unknown file node kind", !ArchivedFileNode::view(bad_kind).has_value()},
      {"a text after its field", !ArchivedFileNode::view(text_after).has_value()},
      {"an address book of 10 bytes", !ArchivedAddressBook::view(ByteView(*file).first(10)).has_value()},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.refused) << c.what;
  auto error = ArchivedCalendar::view(bad_zone).error();
  EXPECT_EQ(error.event_type().name(), "store.deserialize-error");
}

TEST(V1StoredObjects, CountedSizesAgreeForValueAndArchive) {
  CalendarPreferences plain;
  CalendarPreferences known;
  known.time_zone = KnownZone{1};
  CalendarPreferences alerting;
  alerting.default_alerts.push_back(DefaultAlert{"x", {}, 0});
  CalendarPreferences custom;
  quillet::ICalendarEntry tzid{*quillet::ICalendarProperty::find("TZID"), {}, {quillet::ICalendarValue{quillet::ICalendarText{"Zone/Custom"}}}};
  quillet::ICalendarEntry other{quillet::ICalendarProperty::named("X-LONGNAME"),
                                {quillet::ICalendarParameter{
                                     quillet::ICalendarParameterName::known(quillet::ICalendarParameterName::kRsvp),
                                     quillet::ICalendarParameterValue{quillet::ICalendarNull{}}},
                                 quillet::ICalendarParameter{quillet::ICalendarParameterName::named("X-P"),
                                                             quillet::ICalendarParameterValue{quillet::ICalendarText{"ab"}}}},
                                {quillet::ICalendarValue{quillet::ICalendarBinary{"abc"}}}};
  custom.time_zone = CustomZone{quillet::ICalendar{{quillet::ICalendarComponent{
      quillet::ICalendarComponentType::known(quillet::ICalendarComponentType::kVtimezone), {tzid, other}, {}}}}};

  auto calendar_with = [](std::string name, std::vector<CalendarPreferences> prefs) {
    Calendar c;
    c.name = std::move(name);
    c.preferences = std::move(prefs);
    return c;
  };
  AddressBook empty_book;
  AddressBook one_pref_book;
  one_pref_book.preferences.push_back(AddressBookPreferences{1, "abcd", std::nullopt, 0});
  FileNode docs;
  docs.name = "Docs";
  FileNode a_txt;
  a_txt.name = "a.txt";
  a_txt.kind = FileContent{{}, 10, "text/plain", false};
  FileNode text_node;
  text_node.name = "n";
  text_node.kind = TextNode{"hello"};

  struct Case {
    const char* what;
    uint64_t value_size;
    uint64_t archive_size;
    uint64_t expected;
  };
  auto calendar_case = [](const char* what, const Calendar& c, uint64_t expected) {
    auto bytes = c.archive();
    auto view = ArchivedCalendar::view(*bytes);
    return Case{what, calendar_size(c), view ? calendar_size(*view) : 0, expected};
  };
  auto book_case = [](const char* what, const AddressBook& b, uint64_t expected) {
    auto bytes = b.archive();
    auto view = ArchivedAddressBook::view(*bytes);
    return Case{what, address_book_size(b), view ? archived_entry_list_size(*view) : 0, expected};
  };
  auto node_case = [](const char* what, const FileNode& n, uint64_t expected) {
    auto bytes = n.archive();
    auto view = ArchivedFileNode::view(*bytes);
    return Case{what, file_node_size(n), view ? file_node_size(*view) : 0, expected};
  };
  const Case cases[] = {
      book_case("an empty address book", empty_book, 120),
      book_case("a preference with a four-byte name", one_pref_book, 124),
      calendar_case("a calendar with a four-byte name", calendar_with("abcd", {}), 108),
      calendar_case("one empty preference", calendar_with("abcd", {plain}), 244),
      calendar_case("a known zone", calendar_with("abcd", {known}), 246),
      calendar_case("an alert with a one-byte id", calendar_with("abcd", {alerting}), 301),
      // TZID 4 + text 11; X-LONGNAME 10 + binary 3 + RSVP (24 + 48) + X-P (24 + 2)
      calendar_case("a custom zone", calendar_with("", {custom}), 104 + 136 + 15 + 13 + 72 + 26),
      calendar_case("the sample calendar", sample_calendar(), 104 + 136 + 4 + 4 + 56 + 2 + 2 + 4),
      node_case("the folder Docs", docs, 188),
      node_case("a.txt with text/plain", a_txt, 209),
      node_case("a text node", text_node, 190),
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value_size, c.expected) << c.what;
    EXPECT_EQ(c.archive_size, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace v1::groupware
