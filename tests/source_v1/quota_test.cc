// Sizes of stored objects and the quota usage of an account of a v1 store,
// with objects from the store's own writers in a SQLite store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_v1/quota.h"
#include "source_v1/source_v1.h"
#include "v1/email/archived_values.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/archive.h"
#include "v1_store.h"

namespace source_v1::quota {
namespace {

// Message data of size 300 (the layout the e-mail record tests spell out).
const v1::store::Bytes kSizedMessageData{0x02, 0x03, 0x0A, 0x05, 0xC8, 0x01, 0x07, 0xAC, 0x02, 0x64,
                                         0x00, 0x00, 0x02, 0x80, 0x01, 0x04, 'w',  'o',  'r',  'k',
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2A};

v1::store::Bytes sealed_archive(std::expected<v1::store::Bytes, std::string> payload) {
  EXPECT_TRUE(payload) << payload.error();
  auto sealed = v1::store::Archive::seal(payload ? std::move(*payload) : v1::store::Bytes{}, SIZE_MAX);
  EXPECT_TRUE(sealed);
  return sealed ? *sealed : v1::store::Bytes{};
}

v1::store::Bytes unchecked_archive(std::expected<v1::store::Bytes, std::string> payload) {
  EXPECT_TRUE(payload) << payload.error();
  v1::store::Bytes out = payload ? std::move(*payload) : v1::store::Bytes{};
  out.push_back(0x80);
  return out;
}

v1::store::Bytes sieve_value(uint32_t size) {
  v1::email::SieveScriptValue v;
  v.name = "filters";
  v.size = size;
  return sealed_archive(v1::email::archive_value(v));
}

TEST(StoredObjectSize, ByCollection) {
  v1::groupware::Calendar calendar;
  calendar.name = "Work";
  v1::groupware::AddressBook book;
  book.name = "Book";
  v1::groupware::FileNode folder;
  v1::groupware::FileNode file;
  file.name = "ab";
  file.kind = v1::groupware::FileContent{{}, 1000, "text/plain", false};
  v1::groupware::FileNode text_node;
  text_node.name = "n";
  text_node.kind = v1::groupware::TextNode{"hello"};
  v1::email::MailboxValue mailbox;
  mailbox.name = "Inbox";

  struct Case {
    uint8_t collection;
    v1::store::Bytes stored;
    uint64_t size;
  };
  const std::vector<Case> cases{
      {0, kSizedMessageData, 300},
      {5, sieve_value(777), 777},
      {8, sealed_archive(calendar.archive()), 104 + 4},
      {8, unchecked_archive(calendar.archive()), 104 + 4},
      {10, sealed_archive(book.archive()), 120 + 4},
      {12, sealed_archive(folder.archive()), 184},
      {12, sealed_archive(file.archive()), 184 + 2 + 1000 + 10},
      {12, unchecked_archive(text_node.archive()), 184 + 1 + 5},
      {1, sealed_archive(v1::email::archive_value(mailbox)), 0},
  };
  for (const Case& c : cases) {
    auto size = stored_object_size(c.collection, c.stored);
    ASSERT_TRUE(size) << int(c.collection) << ": " << size.error().to_string();
    EXPECT_EQ(*size, c.size) << int(c.collection);
  }

  v1::store::Bytes cut = sieve_value(5);
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(stored_object_size(5, cut));
  EXPECT_FALSE(stored_object_size(0, v1::store::Bytes{0x02}));
}

class QuotaUsageTest : public test_support::V1Store {
 protected:
  void put_object(uint32_t account, uint8_t collection, uint32_t document, v1::store::Bytes value) {
    v1::store::WriteBatch b;
    b.with_account_id(account).with_collection(collection).with_document(document);
    b.set(v1::store::Property{50}, std::move(value));
    commit(b);
  }
  void put_raw_property(v1::store::Bytes key, std::size_t length) {
    v1::store::WriteBatch b;
    b.set(v1::store::Raw{std::move(key), 'p'}, v1::store::Bytes(length, 0x5A));
    commit(b);
  }
  static v1::store::Bytes be32(uint32_t v) {
    v1::store::Bytes out;
    platform::codec::put_fixed_be<uint32_t>(out, v);
    return out;
  }
  static v1::store::Bytes join(std::initializer_list<v1::store::Bytes> parts) {
    v1::store::Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
};

TEST_F(QuotaUsageTest, EmptyAccount) {
  auto usage = quota_usage(store_, 1);
  ASSERT_TRUE(usage) << usage.error().to_string();
  EXPECT_EQ(usage->used, 0);
  EXPECT_EQ(usage->computed, 0);
  const std::vector<std::string_view> names{"emails", "email submissions", "calendar events",
                                            "calendar event notifications"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(usage->kinds[i], (ObjectCount{names[i], 0, 0}));
}

TEST_F(QuotaUsageTest, ObjectsMetadataAndCounters) {
  put_object(1, 0, 3, kSizedMessageData);
  put_object(1, 5, 1, sieve_value(40));
  v1::email::SubmissionValue submission;
  put_object(1, 4, 1, sealed_archive(v1::email::archive_value(submission)));
  put_object(1, 4, 2, sealed_archive(v1::email::archive_value(submission)));
  v1::email::MailboxValue mailbox;
  mailbox.name = "not counted";
  put_object(1, 1, 1, sealed_archive(v1::email::archive_value(mailbox)));
  put_object(2, 0, 3, kSizedMessageData);  // another account

  // Own metadata (10 bytes), metadata kept in account 9's collection 8 with
  // its mark (7 bytes), and kept in account 9's collection 10 without a mark.
  put_raw_property(join({be32(1), {0x0E, 0x00, 8}, be32(4)}), 10);
  put_raw_property(join({be32(9), {0x0E, 0x01}, be32(1), {8}, be32(2)}), 7);
  put_raw_property(join({be32(1), {0x0E, 0x03}, be32(9), {8}}), 0);
  put_raw_property(join({be32(9), {0x0E, 0x01}, be32(1), {10}, be32(2)}), 100);
  put_raw_property(join({be32(1), {0x0E, 0x01}, be32(5), {8}, be32(2)}), 1000);  // others' metadata on account 1

  add_counter(join({{0x03}, be32(1)}), 5000);
  add_counter(join({{0x02}, be32(1), {0}}), 1);
  add_counter(join({{0x02}, be32(1), {2}}), 3);

  auto usage = quota_usage(store_, 1);
  ASSERT_TRUE(usage) << usage.error().to_string();
  EXPECT_EQ(usage->used, 5000);
  EXPECT_EQ(usage->computed, 300 + 40 + 10 + 7);
  EXPECT_EQ(usage->kinds[0], (ObjectCount{"emails", 1, 1}));
  EXPECT_EQ(usage->kinds[1], (ObjectCount{"email submissions", 3, 2}));
  EXPECT_EQ(usage->kinds[2], (ObjectCount{"calendar events", 0, 0}));

  // The adapter answers the same usage to the verification.
  SourceV1 adapter(store_);
  model::Source& source = adapter;
  auto answered = source.quota_usage(1);
  ASSERT_TRUE(answered) << answered.error().to_string();
  ASSERT_TRUE(answered->has_value());
  EXPECT_EQ(**answered, *usage);
}

TEST_F(QuotaUsageTest, AnObjectThatCannotBeSizedFailsTheCall) {
  put_object(1, 4, 6, v1::store::Bytes{0x01, 0x02, 0x03});
  auto usage = quota_usage(store_, 1);
  ASSERT_FALSE(usage);
  EXPECT_EQ(usage.error().error_class(), model::ErrorClass::Account);
  EXPECT_EQ(usage.error().message().rfind("invalid v1 data: account 1: cannot size a EmailSubmission object: ", 0),
            0u)
      << usage.error().message();
}

}  // namespace
}  // namespace source_v1::quota
