// Mail message records and the pairing of a message with its metadata, from
// archived values laid out by hand.
#include "source_v016/records_mail.h"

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
using v016::store::WriteBatch;

// Message data: mailboxes (3, UID 100) and (5, UID 7); keywords $seen, the
// other keyword "work" and $MailFlagBit0; thread 9, size 2048; the root at
// 56.
const Bytes kData = hex(
    "03 00 00 00 64 00 00 00 05 00 00 00 07 00 00 00"  // 0: mailbox entries
    "77 6F 72 6B"                                      // 16: work
    "01 00 00 00 00 00 00 00 00 00 00 00"              // 20: $seen
    "00 00 00 00 EC FF FF FF 04 00 00 00"              // 32: other, 4 bytes at 16
    "15 00 00 00 00 00 00 00 00 00 00 00"              // 44: $MailFlagBit0
    "C8 FF FF FF 02 00 00 00"                          // 56: mailboxes, 2 at 0
    "D4 FF FF FF 03 00 00 00"                          // 64: keywords, 3 at 20
    "09 00 00 00 00 08 00 00");                        // 72: thread, size

// Metadata: no contents, received-at 0x65000000 with the top bit set, blob
// hash 20..3F, header offset 4, an empty boxed text and the raw headers
// "X-Spam: no\r\n"; the root at 16.
const Bytes kMetadata = hex(
    "58 2D 53 70 61 6D 3A 20 6E 6F 0D 0A 00 00 00 00"  // 0: raw headers, padding
    "F0 FF FF FF 00 00 00 00"                          // 16: contents, 0 at 0
    "00 00 00 65 00 00 00 80"                          // 24: received-at
    "20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F"
    "30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F"  // 32: blob hash
    "04 00 00 00"                                      // 64: header offset
    "BC FF FF FF 00 00 00 00"                          // 68: boxed text, 0 at 0
    "B4 FF FF FF 0C 00 00 00"                          // 76: raw headers, 12 at 0
    "00 00 00 00");                                    // 84: padding

// The stored form with a check value and the version `change` (check state
// 0), or with a check value only (state 1).
Bytes versioned(const Bytes& payload, uint64_t change) {
  Bytes stored = Archive::pack(payload, 0xE0);
  for (int i = 0; i < 8; ++i) stored[stored.size() - 2 - i] = static_cast<uint8_t>(change >> (8 * i));
  return stored;
}
Bytes hashed(const Bytes& payload) { return Archive::pack(payload, 0xA0); }
Bytes plain(const Bytes& payload) { return support::concat(payload, {0x80}); }

Archive unpacked(const Bytes& stored) {
  auto a = Archive::unpack(stored);
  EXPECT_TRUE(a) << a.error().to_string();
  return std::move(*a);
}

Bytes patched_records_mail(Bytes b, std::size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t x : bytes) b[at++] = x;
  return b;
}

records::Email fixture_email(uint32_t id, uint64_t change) {
  records::Email e;
  e.document_id = id;
  e.keywords = {"$seen", "work", "$MailFlagBit0"};
  e.mailboxes = {{3, 100}, {5, 7}};
  e.header_offset = 4;
  e.headers = hex("58 2D 53 70 61 6D 3A 20");
  e.change_id = change;
  e.received_at = 0x65000000;
  for (uint8_t i = 0; i < 32; ++i) e.blob_hash[i] = 0x20 + i;
  e.thread_id = 9;
  e.size = 2048;
  return e;
}

TEST(MailRecords, DecodeBothValues) {
  struct Case {
    const char* name;
    Bytes data;
    Bytes metadata;
    uint64_t change;
  } cases[] = {
      {"versioned", versioned(kData, 0x0102030405060708), hashed(kMetadata), 0x0102030405060708},
      {"check value only", hashed(kData), hashed(kMetadata), 0},
      {"validated", plain(kData), plain(kMetadata), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = records::decode_email(unpacked(c.data), unpacked(c.metadata), 5);
    ASSERT_TRUE(e) << e.error().to_string();
    EXPECT_EQ(*e, fixture_email(5, c.change));
  }
}

TEST(MailRecords, HeaderBytesAfterTheOffset) {
  // 12 raw header bytes: offset 4 keeps 8, 11 keeps 1, 12 and above none.
  for (auto [offset, kept] : {std::pair<uint8_t, std::size_t>{0, 12}, {11, 1}, {12, 0}, {100, 0}}) {
    auto e = records::decode_email(unpacked(hashed(kData)), unpacked(hashed(patched_records_mail(kMetadata, 64, {offset}))), 1);
    ASSERT_TRUE(e) << e.error().to_string();
    EXPECT_EQ(e->header_offset, offset);
    EXPECT_EQ(e->headers.size(), kept);
  }
}

TEST(MailRecords, DamagedValues) {
  struct Case {
    const char* name;
    Bytes data;
    Bytes metadata;
    const char* message;
  } cases[] = {
      {"keyword tag 30, validated", plain(patched_records_mail(kData, 44, {30})), plain(kMetadata), "Archive access failed"},
      {"keyword tag 30, trusted", hashed(patched_records_mail(kData, 44, {30})), hashed(kMetadata), "store.deserialize-error"},
      {"keyword text past the payload", hashed(patched_records_mail(kData, 40, {0x7F})), hashed(kMetadata),
       "store.deserialize-error"},
      {"short message data", hashed(Bytes(20, 0)), hashed(kMetadata),
       "Archive size mismatch, expected 24 bytes but got 20 bytes."},
      {"short metadata", hashed(kData), hashed(Bytes(64, 0)),
       "Archive size mismatch, expected 72 bytes but got 64 bytes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = records::decode_email(unpacked(c.data), unpacked(c.metadata), 1);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().error_class(), model::ErrorClass::Account);
    EXPECT_NE(e.error().message().find(c.message), std::string::npos) << e.error().message();
  }
}

void put(const Store& store, uint32_t id, uint8_t field, Bytes stored) {
  WriteBatch b;
  b.with_account_id(1).with_collection(0).with_document_id(id).set(ValueClass::Property{field}, std::move(stored));
  ASSERT_TRUE(store.commit(b));
}

records::ReadResult read_result(uint32_t id, const Bytes& stored) { return {id, unpacked(stored)}; }

TEST(MailRecords, MessagesArePairedWithTheirMetadata) {
  const Store store(EphemeralStore::create());
  // 1: both values in the batch. 2: metadata only in the store. 3: no
  // metadata anywhere, the message still stored. 4: the message removed
  // after the batch was read. 6: metadata in the batch that is an error.
  for (uint32_t id : {1u, 2u, 3u, 6u}) put(store, id, 50, hashed(kData));
  put(store, 2, 71, hashed(kMetadata));
  std::vector<records::ReadResult> values;
  for (uint32_t id : {1u, 2u, 3u, 4u, 6u}) values.push_back(read_result(id, hashed(kData)));
  std::vector<records::ReadResult> metadata;
  metadata.push_back(read_result(0, hashed(kMetadata)));
  metadata.push_back(read_result(1, hashed(kMetadata)));
  metadata.push_back({6, std::unexpected(model::Error(model::ErrorClass::Account, "damaged"))});

  auto r = records::decode(store, 1, model::Collection::Email, std::move(values), std::move(metadata));
  ASSERT_TRUE(r) << r.error().to_string();
  ASSERT_EQ(r->batch.size(), 2u);
  EXPECT_EQ(std::get<records::Email>(r->batch.objects[0].value), fixture_email(1, 0));
  EXPECT_EQ(std::get<records::Email>(r->batch.objects[1].value), fixture_email(2, 0));
  EXPECT_EQ(r->batch.objects[1].blob, fixture_email(2, 0).blob_hash);
  EXPECT_EQ(r->batch.objects[1].blob_size, 2048u);
  EXPECT_EQ(r->batch.objects[1].field_lengths[0], 8u);
  ASSERT_EQ(r->items.size(), 2u);
  EXPECT_EQ(r->items[0].message, "cannot read the v0.16 object: invalid v0.16 data: email 3 has no metadata");
  EXPECT_EQ(r->items[0].object, model::ReportObject::document(model::Collection::Email, 3));
  EXPECT_EQ(r->items[1].message, "cannot read the v0.16 object: damaged");
  EXPECT_EQ(r->items[1].object, model::ReportObject::document(model::Collection::Email, 6));
}

TEST(MailRecords, PagesAndReadsByIdCarryTheMetadata) {
  const Store store(EphemeralStore::create());
  for (uint32_t id : {2u, 4u, 7u}) {
    put(store, id, 50, versioned(kData, 40 + id));
    if (id != 4) put(store, id, 71, hashed(kMetadata));
  }
  SourceV016::Parts parts;
  parts.data = store;
  SourceV016 source(std::move(parts));

  auto page = source.scan_records(1, model::Collection::Email, std::nullopt, 10);
  ASSERT_TRUE(page) << page.error().to_string();
  ASSERT_EQ(page->batch.size(), 2u);
  EXPECT_EQ(std::get<records::Email>(page->batch.objects[0].value), fixture_email(2, 42));
  EXPECT_EQ(std::get<records::Email>(page->batch.objects[1].value), fixture_email(7, 47));
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0].message, "cannot read the v0.16 object: invalid v0.16 data: email 4 has no metadata");

  auto read = source.read_objects(1, model::Collection::Email, {7, 2});
  ASSERT_TRUE(read) << read.error().to_string();
  ASSERT_EQ(read->batch.size(), 2u);
  EXPECT_EQ(read->batch.objects[0].document_id, 7u);
  EXPECT_EQ(read->batch.objects[1].document_id, 2u);
  EXPECT_TRUE(read->items.empty());
}

}  // namespace
}  // namespace source_v016
