// Values written by the version 0.16 archive writers read back equal
// through the source's record decoders.
#include <gtest/gtest.h>

#include "source_v016/records.h"
#include "source_v016/records_identity.h"
#include "source_v016/records_mail.h"
#include "source_v016/records_sieve.h"
#include "source_v016/records_submission.h"
#include "v016/email/message/metadata/message_metadata.h"
#include "v016/store/archive.h"
#include "v016/store/archived_mail.h"

namespace source_v016 {
namespace {

using v016::store::Archive;
namespace store = v016::store;

Archive unpack_written(const v016::store::Result<v016::store::Bytes>& stored) {
  EXPECT_TRUE(stored.has_value());
  auto archive = Archive::unpack(*stored);
  EXPECT_TRUE(archive.has_value());
  return std::move(*archive);
}

TEST(ArchiveRoundTrip, Mailboxes) {
  store::Mailbox plain;
  plain.name = "Inbox";
  plain.role = 0;
  store::Mailbox full;
  full.name = std::string(70, 'n') + "/\xC3\xBC";  // a length above 63 uses the upper length bits
  full.role = 10;
  full.parent = 4;
  full.sort_order = 9;
  full.uid_validity = 77;
  full.subscribers = {3, 1};
  full.acl = {{2, 0x8001}, {5, ~uint64_t{0}}};
  for (const auto& m : {plain, full}) {
    auto decoded = records::decode_mailbox(unpack_written(store::encode_mailbox(m)), 3);
    ASSERT_TRUE(decoded.has_value()) << m.name;
    EXPECT_EQ(decoded->name, m.name);
    EXPECT_EQ(decoded->parent, m.parent == 0 ? std::nullopt : std::optional<uint32_t>(m.parent - 1));
    EXPECT_EQ(decoded->sort_order, m.sort_order);
    EXPECT_EQ(decoded->uid_validity, m.uid_validity);
    EXPECT_EQ(decoded->subscribers, m.subscribers);
    ASSERT_EQ(decoded->acls.size(), m.acl.size());
    for (std::size_t i = 0; i < m.acl.size(); ++i) {
      EXPECT_EQ(decoded->acls[i], std::pair(m.acl[i].account_id, m.acl[i].rights));
    }
  }
}

TEST(ArchiveRoundTrip, Identities) {
  store::Identity id;
  id.name = "Jane Doe at work";
  id.email = "jane.doe@example.com";
  id.reply_to = std::vector<store::EmailAddress>{{"Jane", "jd@ex.org"}, {std::nullopt, "x@y.z"}};
  id.bcc = std::vector<store::EmailAddress>{};
  id.text_signature = "--\nJane";
  id.html_signature = "<p>Jane, with a longer signature</p>";
  auto decoded = records::decode_identity(unpack_written(store::encode_identity(id)), 1);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->name, id.name);
  EXPECT_EQ(decoded->email, id.email);
  ASSERT_TRUE(decoded->reply_to.has_value());
  ASSERT_EQ(decoded->reply_to->size(), 2u);
  EXPECT_EQ((*decoded->reply_to)[0], (records::EmailAddress{"Jane", "jd@ex.org"}));
  EXPECT_EQ((*decoded->reply_to)[1], (records::EmailAddress{std::nullopt, "x@y.z"}));
  EXPECT_EQ(decoded->bcc, std::optional<std::vector<records::EmailAddress>>(std::vector<records::EmailAddress>{}));
  EXPECT_EQ(decoded->text_signature, id.text_signature);
  EXPECT_EQ(decoded->html_signature, id.html_signature);

  auto bare = records::decode_identity(unpack_written(store::encode_identity(store::Identity{})), 1);
  ASSERT_TRUE(bare.has_value());
  EXPECT_FALSE(bare->reply_to.has_value());
  EXPECT_FALSE(bare->bcc.has_value());
}

TEST(ArchiveRoundTrip, Submissions) {
  store::EmailSubmission s;
  s.identity_id = 1;
  s.email_id = 2;
  s.thread_id = 3;
  s.send_time = 1700000000;
  s.number = 99;
  s.undo_status = 1;
  s.sender = {"sender@example.org", std::vector<std::pair<std::string, std::optional<std::string>>>{
                                        {"SIZE", "1024"}, {"SMTPUTF8", std::nullopt}}};
  s.recipients = {{"recipient@example.org", std::nullopt}, {"r@x.y", std::vector<std::pair<std::string, std::optional<std::string>>>{}}};
  s.delivery = {{"recipient@example.org", "250 2.0.0 accepted for delivery", 2, true}};
  auto decoded = records::decode_submission(unpack_written(store::encode_email_submission(s)), 4);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->ids, (std::array<uint32_t, 3>{1, 2, 3}));
  EXPECT_EQ(decoded->time, s.send_time);
  EXPECT_EQ(decoded->number, s.number);
  EXPECT_EQ(decoded->undo_status, 1);
  EXPECT_EQ(decoded->sender.email, s.sender.email);
  EXPECT_EQ(decoded->sender.parameters, s.sender.parameters);
  ASSERT_EQ(decoded->recipients.size(), 2u);
  EXPECT_EQ(decoded->recipients[0].email, "recipient@example.org");
  EXPECT_FALSE(decoded->recipients[0].parameters.has_value());
  EXPECT_EQ(decoded->recipients[1].parameters, s.recipients[1].parameters);
  ASSERT_EQ(decoded->delivery_status.size(), 1u);
  EXPECT_EQ(decoded->delivery_status[0], (records::DeliveryStatus{"recipient@example.org",
                                                                  "250 2.0.0 accepted for delivery", 2, 1}));
}

TEST(ArchiveRoundTrip, SieveScripts) {
  store::SieveScript with;
  with.name = "vacation script";
  with.blob_hash.fill(7);
  with.size = 120;
  with.vacation = store::VacationResponse{1, std::nullopt, "Away", "I am away until Monday.", std::nullopt};
  store::SieveScript without;
  without.name = "main";
  for (const auto& s : {with, without}) {
    auto decoded = records::decode_sieve_script(unpack_written(store::encode_sieve_script(s)), 5);
    ASSERT_TRUE(decoded.has_value()) << s.name;
    EXPECT_EQ(decoded->name, s.name);
    EXPECT_EQ(decoded->size, s.size);
    EXPECT_TRUE(std::equal(s.blob_hash.begin(), s.blob_hash.end(), decoded->blob_hash.begin()));
    ASSERT_EQ(decoded->vacation.has_value(), s.vacation.has_value());
    if (s.vacation) {
      EXPECT_EQ(decoded->vacation, (records::VacationResponse{s.vacation->from_date, s.vacation->to_date,
                                                              s.vacation->subject, s.vacation->text_body,
                                                              s.vacation->html_body}));
    }
  }
}

TEST(ArchiveRoundTrip, MessagesFromTheirDataAndMetadata) {
  store::MessageData data;
  data.mailboxes = {{1, 10}, {7, 3}};
  data.keywords = {v016::types::Keyword::known(1), v016::types::Keyword::other("$label/project-alpha"),
                   v016::types::Keyword::known(21)};
  data.thread_id = 5;
  data.size = 2048;
  v016::email::message::metadata::MessageMetadata meta;
  meta.contents.resize(1);
  meta.contents[0].parts.resize(1);
  meta.received_at = (uint64_t{1} << 63) | 1700000000;
  meta.blob_hash.fill(0x42);
  meta.body_offset = 0;
  const std::string headers = "Subject: hello\r\n\r\n";
  meta.raw_headers.assign(headers.begin(), headers.end());
  auto stored_meta = meta.archive(0xA0);
  ASSERT_TRUE(stored_meta.has_value());
  auto meta_archive = Archive::unpack(*stored_meta);
  ASSERT_TRUE(meta_archive.has_value());
  auto email = records::decode_email(unpack_written(store::encode_message_data(data, 0x1234)), *meta_archive, 6);
  ASSERT_TRUE(email.has_value()) << email.error().message();
  EXPECT_EQ(email->mailboxes, data.mailboxes);
  EXPECT_EQ(email->keywords, (std::vector<std::string>{"$seen", "$label/project-alpha", "$MailFlagBit0"}));
  EXPECT_EQ(email->thread_id, 5u);
  EXPECT_EQ(email->size, 2048u);
  EXPECT_EQ(email->change_id, 0x1234u);
  EXPECT_EQ(email->received_at, 1700000000u);
  EXPECT_TRUE(std::equal(meta.blob_hash.begin(), meta.blob_hash.end(), email->blob_hash.begin()));
  EXPECT_EQ(email->headers, meta.raw_headers);
}

}  // namespace
}  // namespace source_v016
