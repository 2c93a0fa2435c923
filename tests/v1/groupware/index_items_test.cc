// Index item lists of stored groupware objects, the removal of a stored
// notification and the ids of an event's queued tasks.
#include <gtest/gtest.h>

#include "platform/codec/fixed.h"
#include "support/hex.h"
#include "v1/groupware/index_items.h"
#include "v1/groupware/schedule_tasks.h"
#include "v1/store/operation.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {
namespace {

namespace item = v1::common::storage::item;
using v1::common::storage::IndexValue;

store::BlobHash hash_starting_1_to_8() {
  store::BlobHash h{};
  for (uint8_t i = 0; i < 8; ++i) h[i] = i + 1;
  return h;
}

TEST(V1GroupwareIndexItems, FileFingerprintHoldsTheClassInTheTopByte) {
  const uint64_t fp = file_fingerprint(3, hash_starting_1_to_8());
  Bytes le;
  platform::codec::put_u64_le(le, fp);
  EXPECT_EQ(le, support::hex("01 02 03 04 05 06 07 0B"));
}

TEST(V1GroupwareIndexItems, FileNodesFromValueAndArchiveAgree) {
  FileNode file;
  file.name = "a.txt";
  file.kind = FileContent{hash_starting_1_to_8(), 10, "text/plain", false};
  file.acls = {AclGrant{7, 2}};
  FileNode folder;
  folder.name = "Docs";

  const std::vector<IndexItem> expected_file = {
      item::Acl{{{7, 2}}},
      item::LogItem{4, std::nullopt},
      item::Quota{209},
      item::SearchIndex{3, file_fingerprint(3, hash_starting_1_to_8())},
      item::Blob{10, hash_starting_1_to_8()},
  };
  const std::vector<IndexItem> expected_folder = {item::Acl{}, item::LogItem{4, std::nullopt}, item::Quota{188}};
  struct Case {
    const FileNode& node;
    const std::vector<IndexItem>& expected;
  } cases[] = {{file, expected_file}, {folder, expected_folder}};
  for (const Case& c : cases) {
    EXPECT_EQ(file_node_index_items(c.node), c.expected) << c.node.name;
    auto bytes = c.node.archive();
    auto view = ArchivedFileNode::view(*bytes);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(file_node_index_items(*view), c.expected) << c.node.name;
  }
}

TEST(V1GroupwareIndexItems, ContainersFromValueAndArchiveAgree) {
  Calendar cal;
  cal.name = "abcd";
  cal.acls = {AclGrant{3, 11}, AclGrant{1, 12}};
  AddressBook book;
  book.acls = {AclGrant{9, 4}};
  const std::vector<IndexItem> cal_items = {item::Acl{{{3, 11}, {1, 12}}}, item::Quota{108}, item::LogContainer{2}};
  const std::vector<IndexItem> book_items = {item::Acl{{{9, 4}}}, item::Quota{120}, item::LogContainer{3}};

  EXPECT_EQ(calendar_index_items(cal), cal_items);
  auto cal_bytes = cal.archive();
  EXPECT_EQ(calendar_index_items(*ArchivedCalendar::view(*cal_bytes)), cal_items);
  EXPECT_EQ(address_book_index_items(book), book_items);
  auto book_bytes = book.archive();
  EXPECT_EQ(address_book_index_items(*ArchivedAddressBook::view(*book_bytes)), book_items);
}

// A stored event record: `text` (out of line when long) and a 68-byte root
// holding the text at 8 and the size at 53.
Bytes event_record(std::string_view text, uint32_t size) {
  Bytes out;
  if (text.size() > 8) out.insert(out.end(), text.begin(), text.end());
  const std::size_t root = out.size();
  out.resize(root + 8, 0);
  EXPECT_TRUE(types::put_archived_string(out, text, root + 8, 0).has_value());
  out.resize(root + 68, 0);
  for (int i = 0; i < 4; ++i) out[root + 53 + i] = static_cast<uint8_t>(size >> (8 * i));
  return out;
}

TEST(V1GroupwareIndexItems, EventCardAndNotificationLists) {
  const Bytes long_event = event_record("Weekly planning", 512);
  const Bytes empty_event = event_record("", 7);
  auto long_items = calendar_event_index_items(long_event);
  auto empty_items = calendar_event_index_items(empty_event);
  ASSERT_TRUE(long_items && empty_items);
  EXPECT_EQ(*long_items, (std::vector<IndexItem>{item::SearchIndex{1, 0},
                                                 item::Index{0, IndexValue::bytes(support::text_bytes("Weekly planning"))},
                                                 item::Quota{512}, item::LogItem{2, std::nullopt}, item::Counter{8}}));
  EXPECT_TRUE(std::get<item::Index>((*empty_items)[1]).value.is_empty());
  EXPECT_FALSE(calendar_event_index_items(store::ByteView(long_event).last(67)).has_value());
  EXPECT_FALSE(calendar_event_index_items(store::ByteView(long_event).last(68)).has_value());  // text cut off

  EXPECT_EQ(contact_card_index_items(0), (std::vector<IndexItem>{item::Index{1, IndexValue::none()},
                                                                 item::SearchIndex{2, 0}, item::Quota{0},
                                                                 item::LogItem{3, std::nullopt}}));
  EXPECT_EQ(notification_index_items(0x0102030405060708, 99),
            (std::vector<IndexItem>{item::Quota{99}, item::Index{0, IndexValue::bytes(support::hex("0102030405060708"))},
                                    item::LogItem{8, std::nullopt}, item::Counter{9}}));
}

Bytes notification_record(uint64_t number, uint32_t size) {
  Bytes root(56, 0);
  for (int i = 0; i < 8; ++i) root[30 + i] = static_cast<uint8_t>(number >> (8 * i));
  for (int i = 0; i < 4; ++i) root[46 + i] = static_cast<uint8_t>(size >> (8 * i));
  return root;
}

TEST(V1GroupwareNotificationRemoval, SelectsOnceAndAssertsTheStoredRecord) {
  const Bytes record = notification_record(1000, 40);
  auto stored = ArchivedNotification::view(record);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->number(), 1000u);
  EXPECT_EQ(stored->size(), 40u);
  EXPECT_FALSE(ArchivedNotification::view(ByteView(record).first(55)).has_value());

  const auto expected = store::AssertValue::archive_check(0x11223344, store::AssertValue::ArchiveForm::Plain);
  store::WriteBatch batch;
  CalendarEventNotification::remove(*stored, expected, {}, 5, 1, batch);
  CalendarEventNotification::remove(*stored, expected, {}, 5, 2, batch);
  std::size_t accounts = 0, collections = 0, asserts = 0, clears = 0;
  std::vector<uint32_t> documents;
  for (const store::Operation& op : batch.ops()) {
    if (std::holds_alternative<store::OpAccountId>(op)) ++accounts;
    if (const auto* c = std::get_if<store::OpCollection>(&op)) {
      ++collections;
      EXPECT_EQ(c->collection, 13);
    }
    if (const auto* d = std::get_if<store::OpDocumentId>(&op)) documents.push_back(d->document.value);
    if (const auto* a = std::get_if<store::OpAssertValue>(&op)) {
      ++asserts;
      EXPECT_EQ(a->assertion, expected);
    }
    if (const auto* v = std::get_if<store::OpValue>(&op); v && std::holds_alternative<store::OpClear>(v->op) &&
                                                          (v->value_class == store::ValueClass(store::Property{50}) ||
                                                           v->value_class == store::ValueClass(store::Property{1}))) {
      ++clears;
    }
  }
  EXPECT_EQ(accounts, 1u);
  EXPECT_EQ(collections, 1u);
  EXPECT_EQ(documents, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(asserts, 2u);
  EXPECT_EQ(clears, 4u);
  EXPECT_TRUE(batch.commit_points().empty());
}

TEST(V1GroupwareNotificationRemoval, ClosesTheChunkPastItsLimits) {
  const Bytes record = notification_record(1, 40);
  auto stored = ArchivedNotification::view(record);
  ASSERT_TRUE(stored.has_value());
  const auto expected = store::AssertValue::exists();
  // What one removal adds by itself.
  store::WriteBatch alone;
  CalendarEventNotification::remove(*stored, expected, {}, 5, 1, alone);
  const std::size_t own_bytes = alone.bytes();
  const std::size_t own_ops = alone.op_count();

  struct Case {
    std::size_t bytes_after;
    std::size_t ops_after;
    bool closes;
  } cases[] = {
      {5'000'000, 1000, false},
      {5'000'001, 10, true},
      {100, 1001, true},
  };
  for (const Case& c : cases) {
    store::WriteBatch batch;
    batch.count(c.bytes_after - own_bytes, c.ops_after - own_ops);
    CalendarEventNotification::remove(*stored, expected, {}, 5, 1, batch);
    EXPECT_EQ(batch.commit_points().size(), c.closes ? 1u : 0u) << c.bytes_after << " " << c.ops_after;
  }
}

TEST(V1GroupwareSchedule, EventTaskIds) {
  using calendar::schedule::TaskRef;
  using calendar::schedule::task_id;
  EXPECT_EQ(task_id(5, 7, TaskRef{TaskRef::Kind::Owner, 99}), 0x0000000500000007u);
  const uint64_t a = task_id(5, 7, TaskRef{TaskRef::Kind::Account, 1});
  const uint64_t b = task_id(5, 7, TaskRef{TaskRef::Kind::Account, 2});
  EXPECT_NE(a, b);
  for (uint64_t id : {a, b}) EXPECT_EQ(id >> 62, 2u);
  // The hashed form written out step by step.
  uint64_t x = std::rotl((uint64_t{5} << 32) | 7, 17) ^ (uint64_t{1} * 0x9E3779B97F4A7C15ull);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  EXPECT_EQ(a, 0x8000000000000000ull | ((x & 0x3FFFFFFFFFFFFFFFull) ^ (x >> 31)));
}

}  // namespace
}  // namespace v1::groupware
