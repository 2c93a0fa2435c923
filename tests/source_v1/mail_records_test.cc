// Identities, e-mail submissions and Sieve scripts written by the store's own
// writers read back equal, with and without a check value; damaged records
// are skipped.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "source_v1/records.h"
#include "v1/email/archived_values.h"
#include "v1/store/archive.h"

namespace source_v1::records {
namespace {

v1::store::Bytes sealed_value(v1::store::Bytes payload) {
  auto sealed = v1::store::Archive::seal(std::move(payload), SIZE_MAX);
  EXPECT_TRUE(sealed);
  return *sealed;
}

v1::store::Bytes unchecked_value(v1::store::Bytes payload) {
  payload.push_back(0x80);
  return payload;
}

// Decodes one record both ways and answers the objects (empty on a skip).
template <class Record>
std::vector<Record> decode_both(model::Collection c, const v1::store::Bytes& payload) {
  std::vector<Record> out;
  for (const v1::store::Bytes& block : {sealed_value(payload), unchecked_value(payload)}) {
    auto page = decode_records(1, c, {{9, block}}, {});
    EXPECT_TRUE(page) << page.error().to_string();
    if (!page) continue;
    EXPECT_TRUE(page->items.empty()) << (page->items.empty() ? "" : page->items[0].message);
    for (const auto& o : page->batch.objects) {
      EXPECT_EQ(o.document_id, 9u);
      out.push_back(std::get<Record>(o.value));
    }
  }
  return out;
}

const std::string kLong = "a text longer than eight bytes";

TEST(IdentityRecords, RoundTrip) {
  struct Case {
    v1::email::IdentityValue value;
    IdentityRecord want;
  };
  std::vector<Case> cases;
  {
    v1::email::IdentityValue v;
    v.name = "Ann";
    v.email = "ann@example.com";
    v.reply_to = std::vector<v1::email::IdentityValue::Address>{{std::nullopt, "r@x"}, {kLong, "reply@example.com"}};
    v.bcc = std::vector<v1::email::IdentityValue::Address>{};
    v.text_signature = kLong;
    v.html_signature = "<b>x</b> " + kLong;
    IdentityRecord want{9, "Ann", "ann@example.com",
                        std::vector<IdentityAddress>{{std::nullopt, "r@x"}, {kLong, "reply@example.com"}},
                        std::vector<IdentityAddress>{}, kLong, "<b>x</b> " + kLong};
    cases.push_back({v, want});
  }
  {
    v1::email::IdentityValue v;
    v.email = "b@x";
    v.bcc = std::vector<v1::email::IdentityValue::Address>{{"B", "bcc@x"}};
    cases.push_back({v, IdentityRecord{9, "", "b@x", std::nullopt,
                                       std::vector<IdentityAddress>{{"B", "bcc@x"}}, "", ""}});
  }
  for (const Case& c : cases) {
    auto payload = v1::email::archive_value(c.value);
    ASSERT_TRUE(payload) << payload.error();
    auto got = decode_both<IdentityRecord>(model::Collection::Identity, *payload);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& g : got) EXPECT_EQ(g, c.want);
  }
}

// An identity written out byte by byte: one bcc address out of line, then
// the 50-byte root with inline strings.
TEST(IdentityRecords, FixedBytes) {
  const v1::store::Bytes payload{
      // bcc address: no name (tag 0, 8 unused bytes), e-mail "c@d"
      0x00, 0, 0, 0, 0, 0, 0, 0, 0, 'c', '@', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      // root: name "Ann", e-mail "a@b"
      'A', 'n', 'n', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', '@', 'b', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      // reply-to: none
      0x00, 0, 0, 0, 0, 0, 0, 0, 0,
      // bcc: some, list at -43 from its own position (17 + 26), one address
      0x01, 0xD5, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00,
      // signatures "sig" and "12345678"
      's', 'i', 'g', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '1', '2', '3', '4', '5', '6', '7', '8'};
  ASSERT_EQ(payload.size(), 17u + 50u);
  const IdentityRecord want{9, "Ann", "a@b", std::nullopt, std::vector<IdentityAddress>{{std::nullopt, "c@d"}},
                            "sig", "12345678"};
  auto got = decode_both<IdentityRecord>(model::Collection::Identity, payload);
  ASSERT_EQ(got.size(), 2u);
  for (const auto& g : got) EXPECT_EQ(g, want);
}

TEST(SubmissionRecords, RoundTrip) {
  v1::email::SubmissionValue v;
  v.ids = {3, 4, 5};
  v.time = 1700000000;
  v.number = 0x0102030405060708ull;
  v.undo_status = 2;
  v.sender = {"sender@example.com", std::vector<std::pair<std::string, std::optional<std::string>>>{
                                        {"SIZE", "1000"}, {"SMTPUTF8", std::nullopt}}};
  v.recipients = {{"to@x", std::nullopt}, {kLong, std::vector<std::pair<std::string, std::optional<std::string>>>{}}};
  v.delivery = {{"to@x", "250 ok", 1, 2}, {kLong, kLong, 0, 0}};
  auto payload = v1::email::archive_value(v);
  ASSERT_TRUE(payload) << payload.error();
  EmailSubmissionRecord want;
  want.document_id = 9;
  want.ids = v.ids;
  want.time = v.time;
  want.number = v.number;
  want.undo_status = 2;
  want.sender = {v.sender.email, v.sender.parameters};
  for (const auto& r : v.recipients) want.recipients.push_back({r.email, r.parameters});
  want.delivery = {{"to@x", "250 ok", 1, 2}, {kLong, kLong, 0, 0}};
  auto got = decode_both<EmailSubmissionRecord>(model::Collection::EmailSubmission, *payload);
  ASSERT_EQ(got.size(), 2u);
  for (const auto& g : got) EXPECT_EQ(g, want);

  v1::email::SubmissionValue bare;
  auto bare_payload = v1::email::archive_value(bare);
  ASSERT_TRUE(bare_payload);
  for (const auto& g : decode_both<EmailSubmissionRecord>(model::Collection::EmailSubmission, *bare_payload)) {
    EXPECT_EQ(g.number, std::nullopt);
    EXPECT_EQ(g.sender.parameters, std::nullopt);
    EXPECT_TRUE(g.recipients.empty());
  }
}

TEST(SieveRecords, RoundTripAndBlob) {
  v1::email::SieveScriptValue v;
  v.name = "vacation " + kLong;
  for (std::size_t i = 0; i < 32; ++i) v.blob_hash[i] = static_cast<uint8_t>(i + 1);
  v.size = 1234;
  v.record = v1::email::SieveScriptValue::Record{10, std::nullopt, {"Away", std::nullopt, "<p>" + kLong + "</p>"}};
  v.bytes = {1, 2, 3};
  auto payload = v1::email::archive_value(v);
  ASSERT_TRUE(payload) << payload.error();
  SieveScriptRecord want{9, v.name, v.blob_hash, 1234,
                         VacationResponse{10, std::nullopt, "Away", std::nullopt, "<p>" + kLong + "</p>"}};
  auto got = decode_both<SieveScriptRecord>(model::Collection::SieveScript, *payload);
  ASSERT_EQ(got.size(), 2u);
  for (const auto& g : got) EXPECT_EQ(g, want);

  auto page = decode_records(1, model::Collection::SieveScript, {{9, sealed_value(*payload)}}, {});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->batch.size(), 1u);
  EXPECT_EQ(page->batch.objects[0].blob, std::optional<model::BlobHash>(v.blob_hash));
  EXPECT_EQ(page->batch.objects[0].blob_size, 1234u);
}

TEST(SieveRecords, NoVacationWhateverFollowsTheTag) {
  v1::email::SieveScriptValue v;
  v.name = "s";
  v.record = v1::email::SieveScriptValue::Record{1, 2, {"a", "b", "c"}};
  auto payload = v1::email::archive_value(v);
  ASSERT_TRUE(payload);
  v1::store::Bytes bytes = *payload;
  const std::size_t root = bytes.size() - 99;
  ASSERT_EQ(bytes[root + 44], 1);
  bytes[root + 44] = 0;  // the response's fields stay behind the cleared tag
  auto page = decode_records(1, model::Collection::SieveScript, {{9, sealed_value(bytes)}}, {});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->batch.size(), 1u);
  EXPECT_EQ(std::get<SieveScriptRecord>(page->batch.objects[0].value).vacation, std::nullopt);
}

// Short payloads and tags out of range are skipped, never decoded.
TEST(MailRecords, DamagedRecordsAreSkipped) {
  v1::email::SubmissionValue submission;
  auto good_submission = v1::email::archive_value(submission);
  ASSERT_TRUE(good_submission);
  v1::store::Bytes bad_status = *good_submission;
  bad_status[bad_status.size() - 63 + 29] = 3;
  v1::email::IdentityValue identity;
  auto good_identity = v1::email::archive_value(identity);
  ASSERT_TRUE(good_identity);
  v1::store::Bytes bad_tag = *good_identity;
  bad_tag[bad_tag.size() - 50 + 16] = 2;
  struct Case {
    model::Collection collection;
    v1::store::Bytes block;
    std::string message;
  };
  const std::vector<Case> cases{
      {model::Collection::Identity, sealed_value(v1::store::Bytes(49, 0)),
       "Archive size mismatch, expected 50 bytes but got 49 bytes."},
      {model::Collection::EmailSubmission, sealed_value(v1::store::Bytes(62, 0)),
       "Archive size mismatch, expected 63 bytes but got 62 bytes."},
      {model::Collection::SieveScript, sealed_value(v1::store::Bytes(98, 0)),
       "Archive size mismatch, expected 99 bytes but got 98 bytes."},
      {model::Collection::EmailSubmission, unchecked_value(bad_status), "Archive access failed"},
      {model::Collection::Identity, unchecked_value(bad_tag), "Archive access failed"},
      {model::Collection::Identity, unchecked_value(v1::store::Bytes(49, 0)), "Archive access failed"},
  };
  for (const Case& c : cases) {
    auto page = decode_records(1, c.collection, {{4, c.block}}, {});
    ASSERT_TRUE(page) << page.error().to_string();
    EXPECT_TRUE(page->batch.empty());
    ASSERT_EQ(page->items.size(), 1u);
    EXPECT_EQ(page->items[0].message.rfind("cannot read the v1 object: ", 0), 0u);
    EXPECT_NE(page->items[0].message.find(c.message), std::string::npos) << page->items[0].message;
  }
}

}  // namespace
}  // namespace source_v1::records
