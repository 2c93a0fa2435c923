// Object keys, object reads and the record decoder over real stores.
#include "source_v016/records.h"

#include <gtest/gtest.h>

#include <variant>

#include "source_v016/source_v016.h"
#include "support/hex.h"
#include "v016/store/ephemeral_store.h"

namespace source_v016 {
namespace {

using support::hex;
using v016::store::Archive;
using v016::store::Bytes;
using v016::store::EphemeralStore;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::ValueKey;
using v016::store::WriteBatch;

// A mailbox as a v0.16 server stores it: the archive, its check value and
// the marker A0.
const Bytes kMailboxFixture = hex(
    "46 69 78 74 75 72 65 73 2F C3 9C 6E C3 AF 63 6F"
    "64 65 20 F0 9F 93 AC 00 01 00 00 00 02 00 00 00"
    "04 03 02 01 00 00 00 00 07 00 00 00 00 00 00 00"
    "11 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00"
    "01 81 00 00 00 00 00 00 97 00 00 00 B8 FF FF FF"
    "04 00 00 00 07 00 00 00 01 00 00 00 03 00 00 00"
    "EF BE AD DE B4 FF FF FF 03 00 00 00 BC FF FF FF"
    "02 00 00 00 0B C2 EF 46 A0");

records::Mailbox fixture_mailbox(uint32_t id) {
  records::Mailbox m;
  m.document_id = id;
  m.name = "Fixtures/\xC3\x9Cn\xC3\xAF" "code \xF0\x9F\x93\xAC";
  m.role = "archive";
  m.parent = 6;
  m.sort_order = 3;
  m.uid_validity = 0xDEADBEEF;
  m.subscribers = {1, 2, 0x01020304};
  m.acls = {{7, 17}, {9, 33025}};
  return m;
}

void put_object(const Store& store, uint32_t account, uint8_t collection, uint32_t id, Bytes stored) {
  WriteBatch b;
  b.with_account_id(account).with_collection(collection).with_document_id(id).set(ValueClass::Property{50},
                                                                                    std::move(stored));
  ASSERT_TRUE(store.commit(b));
}

SourceV016 records_over(Store store) {
  SourceV016::Parts parts;
  parts.data = store;
  return SourceV016(std::move(parts));
}

TEST(ObjectKeys, DocumentValuesLieUnderTheirPropertyKey) {
  const ValueKey key{1, 0, 7, ValueClass::Property{50}};
  EXPECT_EQ(key.subspace(), 'p');
  EXPECT_EQ(key.serialize(), hex("00 00 00 01 00 32 00 00 00 07"));

  // The reads find a value stored under those bytes.
  const Store store(EphemeralStore::create());
  WriteBatch b;
  b.set(ValueClass::Any{'p', hex("00 00 00 01 01 32 00 00 00 07")}, kMailboxFixture);
  ASSERT_TRUE(store.commit(b));
  auto read = records_over(store).read_objects(1, model::Collection::Mailbox, {7});
  ASSERT_TRUE(read) << read.error().to_string();
  ASSERT_EQ(read->batch.size(), 1u);
  EXPECT_EQ(read->batch.objects[0].document_id, 7u);
}

TEST(MailboxRecords, TheStockEncodingDecodesToTheFixture) {
  auto archive = Archive::unpack(kMailboxFixture);
  ASSERT_TRUE(archive) << archive.error().to_string();
  auto m = records::decode_mailbox(*archive, 12);
  ASSERT_TRUE(m) << m.error().to_string();
  EXPECT_EQ(*m, fixture_mailbox(12));
}

TEST(MailboxRecords, AShortTrustedValueIsASizeMismatch) {
  auto archive = Archive::unpack(Archive::pack(Bytes(43, 0), 0xA0));
  ASSERT_TRUE(archive) << archive.error().to_string();
  auto m = records::decode_mailbox(*archive, 1);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().error_class(), model::ErrorClass::Account);
  EXPECT_NE(m.error().message().find("Archive size mismatch, expected 44 bytes but got 43 bytes."),
            std::string::npos)
      << m.error().message();
}

TEST(MailboxRecords, RolesAndParents) {
  // The fixture with its role tag (root offset 8) and parent (offset 12)
  // changed; the payload is stored again with a fresh check value.
  auto archive = Archive::unpack(kMailboxFixture);
  ASSERT_TRUE(archive);
  const Bytes payload(archive->payload.data(), archive->payload.data() + archive->payload.size());
  const std::size_t root = payload.size() - 44;
  struct Case {
    uint8_t role;
    uint32_t parent;
    std::optional<std::string> want_role;
    std::optional<uint32_t> want_parent;
  } cases[] = {{8, 0, std::nullopt, std::nullopt}, {0, 5, "inbox", 4}, {11, 1, "snoozed", 0}};
  for (const auto& c : cases) {
    Bytes p = payload;
    p[root + 8] = c.role;
    for (int i = 0; i < 4; ++i) p[root + 12 + i] = static_cast<uint8_t>(c.parent >> (8 * i));
    auto changed = Archive::unpack(Archive::pack(p, 0xA0));
    ASSERT_TRUE(changed);
    auto m = records::decode_mailbox(*changed, 1);
    ASSERT_TRUE(m) << m.error().to_string();
    EXPECT_EQ(m->role, c.want_role);
    EXPECT_EQ(m->parent, c.want_parent);
  }
}

TEST(MailboxRecords, TrustedTagsAboveTheirBoundsAreUnreadable) {
  // A value with a check value is not validated: its role tag (root offset
  // 8) and sort order tag (16) are checked while they are read.
  auto archive = Archive::unpack(kMailboxFixture);
  ASSERT_TRUE(archive);
  const Bytes payload(archive->payload.data(), archive->payload.data() + archive->payload.size());
  const std::size_t root = payload.size() - 44;
  for (std::size_t at : {root + 8, root + 16}) {
    Bytes p = payload;
    p[at] = 12;
    auto changed = Archive::unpack(Archive::pack(p, 0xA0));
    ASSERT_TRUE(changed);
    auto m = records::decode_mailbox(*changed, 1);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().error_class(), model::ErrorClass::Account);
    EXPECT_NE(m.error().message().find("store.deserialize-error"), std::string::npos) << m.error().message();
  }
}

TEST(RecordFrame, CollectionsWithoutRecordsAreRefused) {
  struct Case {
    model::Collection collection;
    const char* message;
  } cases[] = {
      {model::Collection::Thread, "invalid v0.16 data: collection thread has no records"},
      {model::Collection::PushSubscription, "invalid v0.16 data: collection pushSubscription has no records"},
      {model::Collection::Principal, "invalid v0.16 data: collection principal has no records"},
  };
  for (const auto& c : cases) {
    auto r = records::decode(Store(), 1, c.collection, {}, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().error_class(), model::ErrorClass::Account);
    EXPECT_EQ(r.error().message(), c.message);
  }
}

TEST(RecordFrame, DamagedObjectsAreReportedAndTheRestIsRead) {
  const Store store(EphemeralStore::create());
  put_object(store, 1, 1, 3, kMailboxFixture);
  put_object(store, 1, 1, 5, Archive::pack(Bytes(43, 0), 0xA0));
  Bytes broken_check = kMailboxFixture;
  broken_check[0] ^= 1;
  put_object(store, 1, 1, 6, broken_check);
  put_object(store, 1, 1, 7, kMailboxFixture);
  SourceV016 source = records_over(store);

  auto check = [](const auto& batch, const std::vector<model::ReportItem>& items) {
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch.objects[0].document_id, 3u);
    EXPECT_EQ(std::get<records::Mailbox>(batch.objects[1].value), fixture_mailbox(7));
    ASSERT_EQ(items.size(), 2u);
    for (const auto& item : items) {
      EXPECT_TRUE(item.message.starts_with("cannot read the v0.16 object: ")) << item.message;
      EXPECT_EQ(item.category, model::ReportCategory::Skipped);
      EXPECT_EQ(item.severity, model::Severity::Error);
    }
    EXPECT_EQ(items[0].object, model::ReportObject::document(model::Collection::Mailbox, 5));
    EXPECT_NE(items[0].message.find("Archive size mismatch, expected 44 bytes but got 43 bytes."), std::string::npos);
    EXPECT_EQ(items[1].object, model::ReportObject::document(model::Collection::Mailbox, 6));
  };

  auto read = source.read_objects(1, model::Collection::Mailbox, {7, 99, 6, 5, 3});
  ASSERT_TRUE(read) << read.error().to_string();
  // read_objects keeps the order of the ids: 7 first.
  ASSERT_EQ(read->batch.size(), 2u);
  EXPECT_EQ(read->batch.objects[0].document_id, 7u);
  EXPECT_EQ(read->batch.objects[1].document_id, 3u);
  EXPECT_EQ(read->items.size(), 2u);

  auto page = source.scan_records(1, model::Collection::Mailbox, std::nullopt, 10);
  ASSERT_TRUE(page) << page.error().to_string();
  check(page->batch, page->items);
  EXPECT_EQ(page->next, hex("00 00 00 07"));
  auto end = source.scan_records(1, model::Collection::Mailbox, page->next, 10);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->batch.empty());
  EXPECT_FALSE(end->next);

  auto first = source.scan_records(1, model::Collection::Mailbox, std::nullopt, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->batch.size(), 1u) << "limit 0 reads one";
  auto last = source.scan_records(1, model::Collection::Mailbox, hex("FF FF FF FF"), 10);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->batch.empty());
}

TEST(RecordFrame, TransientErrorsEndTheBatch) {
  std::vector<records::ReadResult> values;
  values.push_back({1, std::unexpected(model::Error(model::ErrorClass::Transient, "busy"))});
  auto r = records::decode(Store(), 1, model::Collection::Mailbox, std::move(values), std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "busy");
}

TEST(RecordFrame, PagesTakeTheSmallestIdsAfterTheCursorUpToTheLastDocument) {
  const Store store(EphemeralStore::create());
  for (uint32_t id : {0u, 2u, 9u, 4294967295u}) put_object(store, 1, 1, id, kMailboxFixture);
  put_object(store, 2, 1, 5, kMailboxFixture);  // another account
  put_object(store, 1, 8, 4, kMailboxFixture);  // another collection
  SourceV016 source = records_over(store);
  struct Case {
    std::optional<Bytes> cursor;
    uint32_t limit;
    std::vector<uint32_t> ids;
    std::optional<Bytes> next;
  } cases[] = {
      {std::nullopt, 2, {0, 2}, hex("00 00 00 02")},
      {hex("00 00 00 02"), 5000, {9, 4294967295u}, hex("FF FF FF FF")},
      {hex("00 00 00 03"), 1, {9}, hex("00 00 00 09")},
      {hex("FF FF FF FE"), 1, {4294967295u}, hex("FF FF FF FF")},
  };
  for (const auto& c : cases) {
    auto page = source.scan_records(1, model::Collection::Mailbox, c.cursor, c.limit);
    ASSERT_TRUE(page) << page.error().to_string();
    std::vector<uint32_t> ids;
    for (const auto& o : page->batch.objects) ids.push_back(o.document_id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(page->next, c.next);
  }
  auto unconfigured = records_over(Store()).scan_records(1, model::Collection::Mailbox, std::nullopt, 5);
  ASSERT_FALSE(unconfigured);
  EXPECT_EQ(unconfigured.error().error_class(), model::ErrorClass::Fatal);
}

}  // namespace
}  // namespace source_v016
