// Calendars, address books and file nodes written by the store's own
// groupware writers read back; zone codes; symbolic links and unknown zones
// are skipped; file node display names come from dead properties.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "source_v1/records_groupware.h"
#include "v1/common/storage/metadata.h"
#include "v1/common/storage/metadata/dead_property.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/archive.h"
#include "v1_store.h"

namespace source_v1::records {
namespace {

namespace gw = v1::groupware;
namespace quillet = v1::quillet;

v1::store::Bytes groupware_block(std::expected<v1::store::Bytes, std::string> payload, bool with_check) {
  EXPECT_TRUE(payload) << payload.error();
  v1::store::Bytes bytes = payload ? std::move(*payload) : v1::store::Bytes{};
  if (!with_check) {
    bytes.push_back(0x80);
    return bytes;
  }
  auto sealed = v1::store::Archive::seal(std::move(bytes), SIZE_MAX);
  EXPECT_TRUE(sealed);
  return sealed ? *sealed : v1::store::Bytes{};
}

// The one object of a page decoded both with and without a check value.
template <class Record>
std::vector<Record> decode_groupware_both(model::Collection c, const std::expected<v1::store::Bytes, std::string>& payload) {
  std::vector<Record> out;
  for (bool with_check : {true, false}) {
    auto page = decode_records(1, c, {{9, groupware_block(payload, with_check)}}, {});
    EXPECT_TRUE(page) << page.error().to_string();
    if (!page) continue;
    EXPECT_TRUE(page->items.empty()) << (page->items.empty() ? "" : page->items[0].message);
    for (const auto& o : page->batch.objects) out.push_back(std::get<Record>(o.value));
  }
  return out;
}

TEST(GroupwareRecords, TimeZoneNames) {
  struct Case {
    uint16_t code;
    std::optional<std::string> name;
  };
  const std::vector<Case> cases{
      {0, "Africa/Abidjan"},
      {593, "Etc/UTC"},
      {598, "posixrules"},
      {599, std::nullopt},
      {0x8000 | (330 + 1440), "Etc/GMT-5"},   // five and a half hours east
      {0x8000 | (1440 - 180), "Etc/GMT+3"},   // three hours west
      {0x8000 | (45 + 1440), "Etc/UTC"},      // 45 minutes east
      {0x8000 | 1, "Etc/GMT+23"},
      {0x8000, std::nullopt},
      {0x8000 | 2881, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = time_zone_name(c.code);
    if (c.name) {
      ASSERT_TRUE(got) << c.code;
      EXPECT_EQ(*got, *c.name) << c.code;
    } else {
      ASSERT_FALSE(got) << c.code;
      EXPECT_EQ(got.error(), model::Error(model::ErrorClass::Account,
                                          "invalid v1 data: unknown time zone id " + std::to_string(c.code)));
    }
  }
}

TEST(GroupwareRecords, CalendarReadsBack) {
  gw::Calendar c;
  c.name = "A calendar with a long name";
  c.acls = {{0x3F, 7}};
  c.supported_components = 0x12;
  c.created = 100;
  c.modified = 200;
  gw::CalendarPreferences known;
  known.account_id = 1;
  known.name = "Mine";
  known.description = "work things";
  known.sort_order = 4;
  known.color = "#ff0000";
  known.flags = 3;
  known.time_zone = gw::KnownZone{593};
  known.default_alerts = {{"alert-1", quillet::ICalendarDuration{true, 0, 0, 0, 15, 0}, 2}};
  gw::CalendarPreferences none;
  none.account_id = 2;
  none.name = "Theirs";
  gw::CalendarPreferences custom;
  custom.account_id = 3;
  quillet::ICalendarEntry tzid{*quillet::ICalendarProperty::find("TZID"), {},
                               {quillet::ICalendarValue{quillet::ICalendarText{"Zone/Custom"}}}};
  quillet::ICalendar zone{{quillet::ICalendarComponent{
      quillet::ICalendarComponentType::known(quillet::ICalendarComponentType::kVtimezone), {tzid}, {}}}};
  custom.time_zone = gw::CustomZone{zone};
  c.preferences = {known, none, custom};

  CalendarRecord want;
  want.document_id = 9;
  want.name = c.name;
  want.acls = {{0x3F, 7}};
  want.supported_components = 0x12;
  want.timestamps = {100, 200};
  want.preferences = {
      {1, "Mine", "work things", 4, "#ff0000", 3, "Etc/UTC", std::nullopt, {{"alert-1", "-PT15M", 2}}},
      {2, "Theirs", std::nullopt, 0, std::nullopt, 0, std::nullopt, std::nullopt, {}},
      {3, "", std::nullopt, 0, std::nullopt, 0, std::nullopt, *zone.to_text(), {}},
  };
  // The custom zone is read from a value with a check value only: the
  // stored-calendar check refuses the custom zones the calendar writer lays
  // down (reported to the owners of both).
  auto trusted = decode_records(1, model::Collection::Calendar, {{9, groupware_block(c.archive(), true)}}, {});
  ASSERT_TRUE(trusted) << trusted.error().to_string();
  ASSERT_EQ(trusted->batch.size(), 1u) << (trusted->items.empty() ? "" : trusted->items[0].message);
  EXPECT_EQ(std::get<CalendarRecord>(trusted->batch.objects[0].value), want);

  c.preferences.pop_back();
  want.preferences.pop_back();
  const auto got = decode_groupware_both<CalendarRecord>(model::Collection::Calendar, c.archive());
  ASSERT_EQ(got.size(), 2u);
  for (const auto& g : got) EXPECT_EQ(g, want);

  c.preferences = {known};
  c.preferences[0].time_zone = gw::KnownZone{599};
  auto page = decode_records(1, model::Collection::Calendar, {{9, groupware_block(c.archive(), true)}}, {});
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_TRUE(page->batch.empty());
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0].message, "cannot read the v1 object: invalid v1 data: unknown time zone id 599");
}

TEST(GroupwareRecords, AddressBookReadsBack) {
  gw::AddressBook b;
  b.name = "Contacts";
  b.preferences = {{1, "Mine", "all of them", 2}, {4, "Other", std::nullopt, 0}};
  b.subscribers = {4, 5};
  b.acls = {{1, 4}};
  b.created = 5;
  b.modified = 6;
  AddressBookRecord want{9, "Contacts", {{1, "Mine", "all of them", 2}, {4, "Other", std::nullopt, 0}}, {4, 5},
                         {{1, 4}}, {5, 6}, {}};
  const auto got = decode_groupware_both<AddressBookRecord>(model::Collection::AddressBook, b.archive());
  ASSERT_EQ(got.size(), 2u);
  for (const auto& g : got) EXPECT_EQ(g, want);
}

TEST(GroupwareRecords, FileNodesAndSymbolicLinks) {
  gw::FileNode folder;
  folder.name = "Docs";
  gw::FileNode file;
  file.parent_id = 5;
  file.name = "a.txt";
  gw::FileContent content{{}, 10, "text/plain", true};
  content.blob_hash.fill(0xAB);
  file.kind = content;
  file.acls = {{0x07, 3}};
  file.created = 11;
  file.modified = 12;

  const auto folders = decode_groupware_both<FileNodeRecord>(model::Collection::FileNode, folder.archive());
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], (FileNodeRecord{9, std::nullopt, "Docs", std::nullopt, std::nullopt, {}, {}, {}}));

  const auto files = decode_groupware_both<FileNodeRecord>(model::Collection::FileNode, file.archive());
  ASSERT_EQ(files.size(), 2u);
  StoredFile stored{content.blob_hash, 10, "text/plain", 1};
  EXPECT_EQ(files[1], (FileNodeRecord{9, 4, "a.txt", std::nullopt, stored, {11, 12}, {}, {{0x07, 3}}}));

  auto page = decode_records(1, model::Collection::FileNode, {{9, groupware_block(file.archive(), true)}}, {});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->batch.size(), 1u);
  const model::SourceObject& o = page->batch.objects[0];
  EXPECT_TRUE(o.has_content);
  EXPECT_EQ(o.parent_id, std::optional<uint32_t>(4));
  EXPECT_EQ(o.blob, std::optional<model::BlobHash>(content.blob_hash));
  EXPECT_EQ(o.blob_size, 10u);

  gw::FileNode link;
  link.name = "l";
  link.kind = gw::TextNode{"target"};
  auto linked = decode_records(1, model::Collection::FileNode, {{9, groupware_block(link.archive(), true)}}, {});
  ASSERT_TRUE(linked);
  EXPECT_TRUE(linked->batch.empty());
  ASSERT_EQ(linked->items.size(), 1u);
  EXPECT_EQ(linked->items[0].message, "cannot read the v1 object: no v0.16 equivalent: file system symlink");
}

class GroupwareDeadProperties : public test_support::V1Store {};

TEST_F(GroupwareDeadProperties, FileNodeDisplayNameFromDeadProperties) {
  namespace tm = v1::types::metadata;
  tm::MetadataEntries entries;
  tm::DeadPropertyValue display;
  display.children = {tm::XmlNode{std::string("Report 2026")}};
  tm::DeadPropertyValue color;
  color.children = {tm::XmlNode{std::string("red")}};
  ASSERT_TRUE(v1::common::storage::metadata::check_dead_property(entries, "displayname", "DAV:", display));
  ASSERT_TRUE(v1::common::storage::metadata::check_dead_property(entries, "color", std::nullopt, color));
  auto container = v1::store::Archive::seal(entries.serialize(), SIZE_MAX);
  ASSERT_TRUE(container);
  v1::store::WriteBatch b;
  b.with_account_id(1).with_collection(12).with_document(9);
  b.set(v1::common::storage::kMetadataClass, *container);
  commit(b);

  gw::FileNode node;
  node.name = "r.pdf";
  for (uint16_t flags : {uint16_t{0x04}, uint16_t{0x02}, uint16_t{0x00}}) {
    node.dav_flags = flags;
    auto page = decode_records(1, model::Collection::FileNode, {{9, groupware_block(node.archive(), true)}}, {},
                               &store_);
    ASSERT_TRUE(page) << page.error().to_string();
    ASSERT_EQ(page->batch.size(), 1u) << (page->items.empty() ? "" : page->items[0].message);
    const auto& m = std::get<FileNodeRecord>(page->batch.objects[0].value);
    if (flags == 0) {
      EXPECT_EQ(m.display_name, std::nullopt);
      EXPECT_TRUE(m.dead_properties.empty());
    } else {
      EXPECT_EQ(m.display_name, std::optional<std::string>("Report 2026")) << flags;
      EXPECT_EQ(m.dead_properties, (std::vector<dead::DeadPropertyEvent>{
                                       {dead::DeadPropertyEvent::Kind::Start, "color", std::nullopt},
                                       {dead::DeadPropertyEvent::Kind::Text, "red", std::nullopt},
                                       {dead::DeadPropertyEvent::Kind::End, "", std::nullopt}}));
    }
  }
}

}  // namespace
}  // namespace source_v1::records
