#include "v1/email/archived_values.h"

#include <gtest/gtest.h>

#include "platform/codec/fixed.h"
#include "support/hex.h"
#include "v1/store/archive.h"

namespace v1::email {
namespace {

using support::hex;
using v1::store::Bytes;

const Bytes& stored_value(const v1::store::WriteBatch& batch) {
  return std::get<v1::store::OpSet>(std::get<v1::store::OpValue>(batch.ops().back()).op).bytes;
}

TEST(ArchivedMailbox, NamesInlineAndOutOfLine) {
  MailboxValue m;
  m.name = "Archive8";
  m.parent_id = 2;
  m.number = 5;
  m.value = 7;
  m.list = {9};
  m.access = {{3, 0x10}};
  m.flags = 0x0102;
  auto inline_name = archive_value(m);
  ASSERT_TRUE(inline_name);
  EXPECT_EQ(*inline_name, hex("09000000"                    // the u32 list
                              "03000000 1000000000000000"   // one access entry
                              "4172636869766538"            // name, inline
                              "02000000 01 05000000 07000000"
                              "DBFFFFFF 01000000"           // list at 0, from 37
                              "D7FFFFFF 01000000"           // access at 4, from 45
                              "0201"));
  m.name = "Archive9x";
  auto out_of_line = archive_value(m);
  ASSERT_TRUE(out_of_line);
  ASSERT_EQ(out_of_line->size(), 9u + 16u + kMailboxRoot);
  EXPECT_EQ(Bytes(out_of_line->begin(), out_of_line->begin() + 9), hex("417263686976653978"));
  EXPECT_EQ(Bytes(out_of_line->begin() + 25, out_of_line->begin() + 33), hex("89000000 E7FFFFFF"));  // 9 bytes at 0, from 25
}

TEST(ArchivedMailbox, StoredWithItsCheckValue) {
  MailboxValue m;
  m.name = "Inbox";
  v1::store::WriteBatch batch;
  batch.with_account_id(1).with_collection(1).with_document(4);
  const std::size_t bytes = batch.bytes();
  ASSERT_TRUE(serialize(m, batch));
  const Bytes& stored = stored_value(batch);
  EXPECT_EQ(stored.size(), kMailboxRoot + 5);
  EXPECT_EQ(stored.back(), 0xA0);
  auto unpacked = v1::store::Archive::unpack(stored);
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(unpacked->payload, *archive_value(m));
  EXPECT_EQ(batch.last_check, unpacked->check);
  EXPECT_EQ(batch.bytes() - bytes, stored.size() + 10);
  EXPECT_EQ(std::get<v1::store::OpValue>(batch.ops().back()).value_class,
            v1::store::ValueClass(v1::store::Property{50}));
}

TEST(ArchivedIdentity, CompressionFrom64Bytes) {
  IdentityValue id;
  id.name = "n";
  id.email = "e";
  auto small = archive_value(id);
  ASSERT_TRUE(small);
  ASSERT_EQ(small->size(), kIdentityRoot);
  // 13 more out-of-line bytes make 63; 14 make 64.
  id.text_signature = std::string(13, 'a');
  ASSERT_EQ(archive_value(id)->size(), 63u);
  v1::store::WriteBatch a;
  ASSERT_TRUE(serialize(id, a));
  EXPECT_EQ(stored_value(a).back(), 0xA0);
  id.text_signature = std::string(400, 'a');
  v1::store::WriteBatch b;
  ASSERT_TRUE(serialize(id, b));
  const Bytes& compressed = stored_value(b);
  EXPECT_EQ(compressed.back(), 0xA8);
  EXPECT_EQ(b.last_check, platform::codec::decode_fixed_be<uint32_t>(compressed.data() + compressed.size() - 5));
  auto unpacked = v1::store::Archive::unpack(compressed);
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(unpacked->payload, *archive_value(id));

  id.reply_to = std::vector<IdentityValue::Address>{{"Jo", "jo@example.com"}};
  auto with_list = archive_value(id);
  ASSERT_TRUE(with_list);
  const std::size_t root = with_list->size() - kIdentityRoot;
  EXPECT_EQ((*with_list)[root + 16], 1);  // reply-to present
  EXPECT_EQ((*with_list)[root + 25], 0);  // bcc absent
}

TEST(ArchivedSubmission, RootLayout) {
  SubmissionValue sub;
  sub.ids = {1, 2, 3};
  sub.time = 5;
  sub.undo_status = 2;
  sub.sender.email = "a@b";
  auto root = archive_value(sub);
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, hex("01000000 02000000 03000000 0500000000000000"  // ids, time
                       "00 0000000000000000 02"                       // no number, status canceled
                       "614062FFFFFFFFFF 00 D9FFFFFF 00000000"        // sender: email, no parameters
                       "D1FFFFFF 00000000 C9FFFFFF 00000000"));       // no recipients, no deliveries
  v1::store::WriteBatch plain;
  ASSERT_TRUE(serialize(sub, plain));
  EXPECT_EQ(stored_value(plain).back(), 0xA0);  // 63 bytes: not compressed

  sub.number = 9;
  sub.recipients.push_back({"c@d", std::vector<std::pair<std::string, std::optional<std::string>>>{
                                        {"NOTIFY", "NEVER"}, {"RET", std::nullopt}}});
  sub.delivery.push_back({"c@d", "250 2.0.0 queued as 1234", 1, 0});
  auto full = archive_value(sub);
  ASSERT_TRUE(full);
  // Two parameters, one recipient, the reply text out of line, one delivery, the root.
  EXPECT_EQ(full->size(), 2 * 17 + 17 + 24 + 18 + kSubmissionRoot);
  const std::size_t r = full->size() - kSubmissionRoot;
  EXPECT_EQ((*full)[r + 20], 1);
  EXPECT_EQ((*full)[r + 21], 9);
  v1::store::WriteBatch batch;
  ASSERT_TRUE(serialize(sub, batch));
  auto unpacked = v1::store::Archive::unpack(stored_value(batch));
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(unpacked->payload, *full);
}

TEST(ArchivedSieveScript, IncompressibleScriptsStayPlain) {
  // Every field filled with unrelated bytes: the frame cannot be shorter.
  uint64_t x = 0x9E3779B97F4A7C15;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  auto text = [&] {
    std::string t;
    for (int i = 0; i < 8; ++i) t.push_back(static_cast<char>('a' + next() % 26));
    return t;
  };
  SieveScriptValue s;
  s.name = text();
  s.size = static_cast<uint32_t>(next());
  for (auto& b : s.blob_hash) b = static_cast<uint8_t>(next());
  s.record = SieveScriptValue::Record{next(), next(), {text(), text(), text()}};
  s.last = 0x5A;
  auto archive = archive_value(s);
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->size(), kSieveScriptRoot);
  EXPECT_EQ(Bytes(archive->begin() + 8, archive->begin() + 40), Bytes(s.blob_hash.begin(), s.blob_hash.end()));
  EXPECT_EQ(archive->back(), 0x5A);
  v1::store::WriteBatch batch;
  ASSERT_TRUE(serialize(s, batch));
  EXPECT_EQ(stored_value(batch).back(), 0xA0);

  SieveScriptValue empty;
  auto absent = archive_value(empty);
  EXPECT_EQ(Bytes(absent->begin() + 44, absent->begin() + 90), Bytes(46, 0));

  s.record = SieveScriptValue::Record{1, std::nullopt, {std::string("a long optional text"), std::nullopt, "x"}};
  s.bytes.assign(2000, 'r');
  v1::store::WriteBatch compressed;
  ASSERT_TRUE(serialize(s, compressed));
  EXPECT_EQ(stored_value(compressed).back(), 0xA8);
  auto with_record = archive_value(s);
  const std::size_t r = with_record->size() - kSieveScriptRoot;
  EXPECT_EQ(Bytes(with_record->begin() + r + 44, with_record->begin() + r + 47), hex("01 01 01"));
  EXPECT_EQ((*with_record)[r + 54], 0);
  EXPECT_EQ((*with_record)[r + 63], 1);
  EXPECT_EQ((*with_record)[r + 72], 0);
}

}  // namespace
}  // namespace v1::email
