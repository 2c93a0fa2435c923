// Fixed byte vectors of the archived mail values, the packing of archived
// values and the writer's failures.
#include <gtest/gtest.h>

#include "support/hex.h"
#include "v016/store/error_helpers.h"
#include "v016/store/archive.h"
#include "v016/store/archive_writer.h"
#include "v016/store/archived_mail.h"
#include "v016/store/write_batch.h"

namespace {

using support::hex;
using v016::store::Archive;
using v016::store::Bytes;
using v016::types::Keyword;
namespace store = v016::store;

// The payload of a stored value written with `trailer` bytes after it, and
// a check that the check value is the payload's.
Bytes payload_of(const Bytes& stored, std::size_t trailer) {
  EXPECT_GE(stored.size(), trailer);
  Bytes payload(stored.begin(), stored.end() - static_cast<std::ptrdiff_t>(trailer));
  const uint32_t check = store::archive_check_value(payload);
  const Bytes want_check = {static_cast<uint8_t>(check >> 24), static_cast<uint8_t>(check >> 16),
                            static_cast<uint8_t>(check >> 8), static_cast<uint8_t>(check)};
  EXPECT_EQ(Bytes(stored.begin() + static_cast<std::ptrdiff_t>(payload.size()),
                  stored.begin() + static_cast<std::ptrdiff_t>(payload.size() + 4)),
            want_check);
  return payload;
}

TEST(ArchivedMail, TopLevelInboxIsTheRootAlone) {
  store::Mailbox inbox;
  inbox.name = "Inbox";
  inbox.role = store::mailbox_role_tag("INBOX");
  inbox.uid_validity = 0x0A0B0C0D;
  auto stored = store::encode_mailbox(inbox);
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 44u + 5);
  EXPECT_EQ(stored->back(), 0xA0);
  EXPECT_EQ(payload_of(*stored, 5), hex("49 6E 62 6F 78 FF FF FF  00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00"
                                        "0D 0C 0B 0A  E4 FF FF FF 00 00 00 00  DC FF FF FF 00 00 00 00"));
}

TEST(ArchivedMail, MailboxWithEveryFieldMatchesTheStockEncoding) {
  // Stock bytes of a mailbox with an out-of-line name and both lists.
  store::Mailbox m;
  m.name = "Fixtures/\xC3\x9Cn\xC3\xAF" "code \xF0\x9F\x93\xAC";
  m.role = 4;
  m.parent = 7;
  m.sort_order = 3;
  m.uid_validity = 0xDEADBEEF;
  m.subscribers = {1, 2, 0x01020304};
  m.acl = {{7, 17}, {9, 33025}};
  auto stored = store::encode_mailbox(m);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, hex("46 69 78 74 75 72 65 73 2F C3 9C 6E C3 AF 63 6F 64 65 20 F0 9F 93 AC 00"
                         "01 00 00 00 02 00 00 00 04 03 02 01 00 00 00 00"
                         "07 00 00 00 00 00 00 00 11 00 00 00 00 00 00 00"
                         "09 00 00 00 00 00 00 00 01 81 00 00 00 00 00 00"
                         "97 00 00 00 B8 FF FF FF 04 00 00 00 07 00 00 00 01 00 00 00 03 00 00 00"
                         "EF BE AD DE B4 FF FF FF 03 00 00 00 BC FF FF FF 02 00 00 00 0B C2 EF 46 A0"));
}

TEST(ArchivedMail, RoleTextsMatchWithoutCase) {
  const std::pair<std::optional<std::string_view>, uint8_t> cases[] = {
      {"INBOX", 0}, {"Trash", 1}, {"sCHEDuled", 10}, {"snoozed", 11}, {"Scheduledx", 8},
      {"none", 8},  {"", 8},      {std::nullopt, 8}, {"memos", 9},    {"Important", 7}};
  for (const auto& [role, tag] : cases) {
    EXPECT_EQ(store::mailbox_role_tag(role), tag) << (role ? *role : "(none)");
  }
}

TEST(ArchivedMail, MessageDataInTwoMailboxesWithKnownAndOwnKeyword) {
  store::MessageData d;
  d.mailboxes = {{3, 10}, {5, 11}};
  d.keywords = {Keyword::known(1), Keyword::other("$myword")};
  d.thread_id = 0x21;
  d.size = 0x400;
  auto stored = store::encode_message_data(d, 0x1234);
  ASSERT_TRUE(stored.has_value());
  ASSERT_GE(stored->size(), 9u);
  EXPECT_EQ(Bytes(stored->end() - 9, stored->end()), hex("00 00 00 00 00 00 12 34 E0"));
  Bytes payload = payload_of(*stored, 13);
  EXPECT_EQ(payload, hex("03 00 00 00 0A 00 00 00 05 00 00 00 0B 00 00 00"  // mailbox entries at 0
                         "24 6D 79 77 6F 72 64 00"                          // text at 16, padding
                         "01 00 00 00 00 00 00 00 00 00 00 00"              // $seen at 24
                         "00 00 00 00 E8 FF FF FF 07 00 00 00"              // text at 16 - (36 + 4)
                         "D0 FF FF FF 02 00 00 00 E0 FF FF FF 02 00 00 00 21 00 00 00 00 04 00 00"));
}

TEST(ArchivedMail, MessageDataWithoutKeywordsPointsAfterTheMailboxes) {
  store::MessageData d;
  d.mailboxes = {{1, 1}};
  auto stored = store::encode_message_data(d, 1);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(payload_of(*stored, 13), hex("01 00 00 00 01 00 00 00  F8 FF FF FF 01 00 00 00  F8 FF FF FF 00 00 00 00"
                                         "00 00 00 00 00 00 00 00"));
}

TEST(ArchivedMail, SieveScriptWithoutVacationIsNamePaddingAndRoot) {
  store::SieveScript s;
  s.name = "vacation1";  // 9 bytes: out of line
  s.blob_hash.fill(0xAB);
  s.size = 42;
  auto stored = store::encode_sieve_script(s);
  ASSERT_TRUE(stored.has_value());
  Bytes payload = payload_of(*stored, 5);
  ASSERT_EQ(payload.size(), 16u + 128);
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 16), hex("76 61 63 61 74 69 6F 6E 31 00 00 00 00 00 00 00"));
  EXPECT_EQ(Bytes(payload.begin() + 16, payload.begin() + 24), hex("89 00 00 00 F0 FF FF FF"));
  EXPECT_EQ(payload[16 + 40], 42);
  for (std::size_t i = 48; i < 128; ++i) EXPECT_EQ(payload[16 + i], 0) << i;
}

TEST(ArchivedMail, IdentityWithoutAddressListsHasZeroBytes16To39) {
  store::Identity id;
  id.name = "Me";
  id.email = "me@example.com";
  id.text_signature = "--";
  auto stored = store::encode_identity(id);
  ASSERT_TRUE(stored.has_value());
  Bytes payload = payload_of(*stored, 5);
  ASSERT_EQ(payload.size(), 16u + 56);  // 14 address bytes, padding, root
  const std::size_t r = payload.size() - 56;
  for (std::size_t i = 16; i < 40; ++i) EXPECT_EQ(payload[r + i], 0) << i;
  EXPECT_EQ(Bytes(payload.begin() + r, payload.begin() + r + 16), hex("4D 65 FF FF FF FF FF FF 8E 00 00 00 E8 FF FF FF"));
}

TEST(ArchivedMail, SubmissionStoresItsUndoStatusAndNoVersion) {
  store::EmailSubmission s;
  s.undo_status = 2;
  s.sender.email = "a@b.c";
  auto stored = store::encode_email_submission(s);
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), 80u + 5);
  EXPECT_EQ((*stored)[40], 2);
  EXPECT_EQ(stored->back(), 0xA0);
}

TEST(ArchivedValues, PackingKeepsSmallPayloadsPlainAndCompressesLargeOnes) {
  // 1021 mailbox entries and the root are exactly 8192 bytes.
  store::MessageData d;
  d.mailboxes.assign(1021, {1, 2});
  auto plain = store::encode_message_data(d, 7);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->size(), 8192u + 13);
  EXPECT_EQ(plain->back(), 0xE0);

  const Bytes payload(8193, 0x61);
  auto packed = store::pack_archived(payload, 0xE0, 0x1234);
  ASSERT_TRUE(packed.has_value());
  EXPECT_LT(packed->size(), payload.size());
  EXPECT_EQ(Bytes(packed->end() - 9, packed->end()), hex("00 00 00 00 00 00 12 34 F0"));
  auto back = Archive::unpack(*packed);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->payload.to_bytes(), payload);
  EXPECT_EQ(back->version.version, 0x1234u);

  auto hashed = store::pack_archived(payload, 0xA0, 0);
  ASSERT_TRUE(hashed.has_value());
  EXPECT_EQ(hashed->back(), 0xB0);
}

TEST(ArchivedValues, TheCheckValueIgnoresTheVersion) {
  store::MessageData d;
  d.mailboxes = {{4, 4}};
  auto one = store::encode_message_data(d, 1);
  auto two = store::encode_message_data(d, 2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(Bytes(one->end() - 13, one->end() - 9), Bytes(two->end() - 13, two->end() - 9));
  EXPECT_EQ(one->back(), 0xE0);
}

TEST(ArchivedValues, SerializeAppendsPropertyFiftyOfTheCurrentDocument) {
  store::WriteBatch batch;
  batch.with_account_id(1).with_collection(1).with_document_id(5);
  const auto ops = batch.ops().size();
  store::Mailbox m;
  m.name = "Inbox";
  ASSERT_TRUE(Archive::serialize(batch, m).has_value());
  ASSERT_EQ(batch.ops().size(), ops + 1);
  EXPECT_EQ(batch.op_count(), 1u);
  EXPECT_EQ(batch.byte_count(), 49u + store::ValueClass(store::ValueClass::Property{50}).serialized_size());
}

TEST(ArchivedValues, AStringOfTwoToThirtyBytesFailsAndLeavesTheBatch) {
  store::WriteBatch batch;
  batch.with_account_id(1).with_collection(5).with_document_id(2);
  const auto ops = batch.ops().size();
  store::SieveScript s;
  s.name = "x";
  s.vacation = store::VacationResponse{};
  s.vacation->html_body = std::string(std::size_t{1} << 30, 'a');
  auto result = Archive::serialize(batch, std::move(s));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(store::testing::event_name(result.error()), "store.deserialize-error");
  EXPECT_EQ(store::testing::context_keys(result.error()), (std::vector<std::string>{"causedBy", "reason"}));
  EXPECT_TRUE(store::testing::text_of(result.error(), v016::trc::Key::Reason).starts_with("failed without error information"));
  EXPECT_EQ(batch.ops().size(), ops);
  EXPECT_EQ(batch.byte_count(), 0u);
  EXPECT_EQ(batch.op_count(), 0u);

  // The writer is usable again after a failure.
  store::Mailbox m;
  m.name = "after";
  EXPECT_TRUE(Archive::serialize(batch, m).has_value());
}

TEST(ArchiveWriter, StringLengthsAtTheLimitUseTheLongForm) {
  // The length word of the out-of-line form carries 30 bits.
  store::ArchiveWriter w;
  const std::string nine = "123456789";
  auto s = w.string(nine);
  const std::size_t at = w.reserve(8, 4);
  w.put_string(at, s);
  auto bytes = std::move(w).finish();
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(Bytes(bytes->begin() + 12, bytes->end()), hex("89 00 00 00 F4 FF FF FF"));
}

}  // namespace
