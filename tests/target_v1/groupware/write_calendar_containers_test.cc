#include <gtest/gtest.h>

#include <string>

#include "source_v016/records_groupware.h"
#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/write_context.h"
#include "v1/common/server.h"
#include "v1/common/storage/metadata.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {
namespace {

using tw::testing::TempDir;
namespace records = source_v016::records;
namespace gw = v1::groupware;

constexpr uint32_t kContainerAccount = 6;

struct ContainerTarget {
  TempDir dir;
  v1::store::Store store = test_support::store_with_tables(dir.path() / "v1.sqlite");
  v1::common::Server server;
  model::KeptBlobs kept;
  std::vector<model::ReportItem> items;

  writer::WriteContext context(uint8_t existing = 0) {
    return writer::WriteContext{store, server, std::nullopt, {kContainerAccount, std::nullopt}, kContainerAccount,
                                existing, kept, items};
  }
  v1::store::Archive stored(model::Collection collection, uint32_t id) {
    auto got = store.get_archive(
        v1::store::ValueKey{kContainerAccount, static_cast<uint8_t>(collection), id, v1::store::Property{50}});
    EXPECT_TRUE(got && *got);
    return got && *got ? std::move(**got) : v1::store::Archive{};
  }
  bool has_metadata(model::Collection collection, uint32_t id) {
    auto got = store.get_versioned_bytes(
        v1::store::ValueKey{kContainerAccount, static_cast<uint8_t>(collection), id, v1::common::storage::kMetadataClass});
    EXPECT_TRUE(got);
    return got && *got;
  }
};

records::Calendar calendar_record(uint32_t id, std::string name) {
  records::Calendar c;
  c.document_id = id;
  c.name = std::move(name);
  records::CalendarPreference p;
  p.account_id = kContainerAccount;
  p.name = "Mine";
  p.time_zone = "Not/A_Zone";
  p.default_alerts = {{"a1", "-PT15M", 0}};
  c.preferences = {p};
  c.acls = {{8, 0x07}};
  c.timestamps = {1, 2};
  return c;
}

TEST(CalendarWriter, StoresTheConvertedCalendarAndRewritesItAsAnUpdate) {
  ContainerTarget t;
  std::vector<model::SourceObject> objects = {model::SourceObject(3, false, calendar_record(3, "Work"))};
  auto first = t.context(0);
  ASSERT_TRUE(write_calendars(first, objects));
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].message, "time zone Not/A_Zone is unknown to v1, the default time zone applies");

  auto stored = t.stored(model::Collection::Calendar, 3);
  auto view = gw::ArchivedCalendar::view(stored.payload);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->name(), "Work");
  EXPECT_EQ(view->acls(), (std::vector<gw::AclGrant>{{.grants = 0x07, .account_id = 8}}));
  EXPECT_FALSE(t.has_metadata(model::Collection::Calendar, 3));

  objects = {model::SourceObject(3, false, calendar_record(3, "Renamed"))};
  auto second = t.context(1);
  ASSERT_TRUE(write_calendars(second, objects));
  const auto rewritten = t.stored(model::Collection::Calendar, 3);
  auto again = gw::ArchivedCalendar::view(rewritten.payload);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->name(), "Renamed");
}

TEST(AddressBookWriter, WarnsAboutNarrowedSharesAndStoresTheGrantsUnchanged) {
  ContainerTarget t;
  records::AddressBook book;
  book.document_id = 5;
  book.name = "Contacts";
  book.acls = {{21, 0x32}, {22, 0x72}};
  std::vector<model::SourceObject> objects = {model::SourceObject(5, false, book)};
  auto context = t.context();
  ASSERT_TRUE(write_address_books(context, objects));
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_NE(t.items[0].message.find("account 21 "), std::string::npos);
  const auto stored = t.stored(model::Collection::AddressBook, 5);
  auto view = gw::ArchivedAddressBook::view(stored.payload);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->acls(), (std::vector<gw::AclGrant>{{.grants = 0x32, .account_id = 21}, {.grants = 0x72, .account_id = 22}}));
}

TEST(FileNodeWriter, KeepsTheDisplayNameInTheMetadataContainerAndItsSummaryBits) {
  ContainerTarget t;
  records::FileNode folder;
  folder.document_id = 1;
  folder.name = "docs";
  records::FileNode file;
  file.document_id = 2;
  file.parent = 1;
  file.name = "a.txt";
  file.display_name = "A text";
  file.file = records::StoredFile{.size = 12, .media_type = "text/plain"};
  std::vector<model::SourceObject> objects = {model::SourceObject(1, false, folder),
                                              model::SourceObject(2, true, file)};
  auto context = t.context();
  ASSERT_TRUE(write_file_nodes(context, objects)) << "";
  EXPECT_TRUE(t.items.empty());

  const auto stored_folder = t.stored(model::Collection::FileNode, 1);
  auto folder_view = gw::ArchivedFileNode::view(stored_folder.payload);
  ASSERT_TRUE(folder_view);
  EXPECT_EQ(folder_view->kind_tag(), 0);
  EXPECT_FALSE(t.has_metadata(model::Collection::FileNode, 1));

  auto stored_file = t.stored(model::Collection::FileNode, 2);
  auto file_view = gw::ArchivedFileNode::view(stored_file.payload);
  ASSERT_TRUE(file_view);
  EXPECT_EQ(file_view->name(), "a.txt");
  EXPECT_EQ(file_view->size(), 12u);
  EXPECT_EQ(file_view->counted_size(), 184u + 5 + 12 + 10);
  EXPECT_TRUE(t.has_metadata(model::Collection::FileNode, 2));
  // The flag word sits after the 46-byte kind choice, at root offset 59.
  const auto root = stored_file.payload.size() - gw::ArchivedFileNode::kRootSize;
  EXPECT_EQ(stored_file.payload[root + 59] & 0x07, 0x04);
  // The parent id is kept plus one.
  EXPECT_EQ(stored_file.payload[root], 2);
}

TEST(CalendarWriter, StoresRewritesAndRemovesTheDeadPropertyContainer) {
  ContainerTarget t;
  records::Calendar calendar = calendar_record(8, "Dead");
  calendar.preferences.clear();
  calendar.dead_properties = {{model::DeadPropertyEvent::Kind::Start, "color", "xmlns=\"urn:x\""},
                              {model::DeadPropertyEvent::Kind::Text, "#ff0000", std::nullopt},
                              {model::DeadPropertyEvent::Kind::End, "", std::nullopt}};
  std::vector<model::SourceObject> objects = {model::SourceObject(8, false, calendar)};
  auto first = t.context(0);
  ASSERT_TRUE(write_calendars(first, objects));
  EXPECT_TRUE(t.has_metadata(model::Collection::Calendar, 8));
  auto stored = t.stored(model::Collection::Calendar, 8);
  // The flag byte (root offset 32) takes the container's kinds byte.
  EXPECT_EQ(stored.payload[stored.payload.size() - gw::ArchivedCalendar::kRootSize + 32], 0x02);

  auto same = t.context(1);
  ASSERT_TRUE(write_calendars(same, objects));
  EXPECT_TRUE(t.has_metadata(model::Collection::Calendar, 8));

  calendar.dead_properties.clear();
  objects = {model::SourceObject(8, false, calendar)};
  auto cleared = t.context(1);
  ASSERT_TRUE(write_calendars(cleared, objects));
  EXPECT_FALSE(t.has_metadata(model::Collection::Calendar, 8));
  auto after = t.stored(model::Collection::Calendar, 8);
  EXPECT_EQ(after.payload[after.payload.size() - gw::ArchivedCalendar::kRootSize + 32], 0x00);
  EXPECT_TRUE(t.items.empty());
}

TEST(GroupwareWriters, FailWhenAnObjectLacksItsDecodedRecord) {
  ContainerTarget t;
  std::vector<model::SourceObject> objects = {model::SourceObject(1, false)};
  auto context = t.context();
  auto written = write_calendars(context, objects);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "a calendar object reached the v1 target without its decoded record");
}

}  // namespace
}  // namespace target_v1::groupware
