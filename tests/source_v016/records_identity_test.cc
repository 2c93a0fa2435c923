// Identity, submission and Sieve script records, from archived values laid
// out by hand.
#include <gtest/gtest.h>

#include <variant>

#include "source_v016/records.h"
#include "source_v016/records_identity.h"
#include "source_v016/records_sieve.h"
#include "source_v016/records_submission.h"
#include "support/hex.h"
#include "v016/store/archive.h"

namespace source_v016 {
namespace {

using support::hex;
using v016::store::Archive;
using v016::store::Bytes;

// An identity: "jane.doe@example.com" out of line, a reply-to list of one
// address ("Jane", "jd@ex.org"), a present but empty blind-copy list, the
// root at 52.
const Bytes kIdentity = hex(
    "6A 61 6E 65 2E 64 6F 65 40 65 78 61 6D 70 6C 65 2E 63 6F 6D"  // 0: jane.doe@example.com
    "6A 64 40 65 78 2E 6F 72 67 00 00 00"                          // 20: jd@ex.org, padding
    "01 00 00 00 4A 61 6E 65 FF FF FF FF 89 00 00 00 E8 FF FF FF"  // 32: address
    "57 6F 72 6B FF FF FF FF"                                      // 52: name "Work"
    "94 00 00 00 C4 FF FF FF"                                      // 60: e-mail, 20 bytes at 0
    "01 00 00 00 D8 FF FF FF 01 00 00 00"                          // 68: reply-to, 1 at 32
    "01 00 00 00 E0 FF FF FF 00 00 00 00"                          // 80: bcc, 0 at 52
    "2D 2D FF FF FF FF FF FF"                                      // 92: text signature "--"
    "FF FF FF FF FF FF FF FF");                                    // 100: HTML signature ""

// A submission: a sender with the parameter SIZE=1024, one recipient
// without parameters, one delivery status; the root at 96.
const Bytes kSubmission = hex(
    "53 49 5A 45 FF FF FF FF 01 00 00 00 31 30 32 34 FF FF FF FF"  // 0: parameter
    "72 65 63 69 70 69 65 6E 74 40 65 78 61 6D 70 6C 65 2E 6F 72 67 00 00 00"  // 20: recipient@example.org
    "95 00 00 00 E8 FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"  // 44: recipient address
    "32 35 30 20 32 2E 30 2E 30 20 4F 4B"                          // 64: 250 2.0.0 OK
    "72 40 78 2E 69 6F FF FF 8C 00 00 00 EC FF FF FF 01 00 00 00"  // 76: delivery status
    "0A 00 00 00 0B 00 00 00 0C 00 00 00 00 00 00 00"              // 96: ids 10, 11, 12
    "00 E1 F5 05 00 00 00 00"                                      // 112: time 100000000
    "01 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00"              // 120: number 7
    "01 00 00 00"                                                  // 136: undo status 1
    "61 40 62 2E 63 64 FF FF 01 00 00 00 68 FF FF FF 01 00 00 00"  // 140: sender a@b.cd
    "8C FF FF FF 01 00 00 00"                                      // 160: recipients, 1 at 44
    "A4 FF FF FF 01 00 00 00");                                    // 168: delivery, 1 at 76

// A Sieve script with a vacation response: a from date, no to date, a
// subject and a text body out of line, no HTML body; the root at 24.
const Bytes kSieve = hex(
    "4F 75 74 20 6F 66 20 6F 66 66 69 63 65"  // 0: Out of office
    "42 61 63 6B 20 73 6F 6F 6E 00 00"        // 13: Back soon, padding
    "76 61 63 61 74 69 6F 6E"                 // 24: name "vacation"
    "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"
    "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F"  // 32: blob hash
    "E8 03 00 00 00 00 00 00"                 // 64: size 1000
    "01 00 00 00 00 00 00 00"                 // 72: vacation present
    "01 00 00 00 00 00 00 00 00 F1 53 65 00 00 00 00"  // 80: from 1700000000
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 96: no to date
    "01 00 00 00 8D 00 00 00 8C FF FF FF"     // 112: subject, 13 bytes at 0
    "01 00 00 00 89 00 00 00 8D FF FF FF"     // 124: text body, 9 bytes at 13
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");  // 136: no HTML body

// Stored with a check value (trusted) or without one (validated in full).
Archive trusted(const Bytes& payload) {
  auto a = Archive::unpack(Archive::pack(payload, 0xA0));
  EXPECT_TRUE(a) << a.error().to_string();
  return std::move(*a);
}

Archive untrusted(const Bytes& payload) {
  Bytes stored = payload;
  stored.push_back(0x80);
  auto a = Archive::unpack(stored);
  EXPECT_TRUE(a) << a.error().to_string();
  return std::move(*a);
}

Bytes patched(Bytes b, std::size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t x : bytes) b[at++] = x;
  return b;
}

records::Identity fixture_identity() {
  records::Identity id;
  id.document_id = 4;
  id.name = "Work";
  id.email = "jane.doe@example.com";
  id.reply_to = std::vector<records::EmailAddress>{{"Jane", "jd@ex.org"}};
  id.bcc = std::vector<records::EmailAddress>{};
  id.text_signature = "--";
  return id;
}

TEST(IdentityRecords, DecodeTrustedAndValidated) {
  for (const Archive& a : {trusted(kIdentity), untrusted(kIdentity)}) {
    auto id = records::decode_identity(a, 4);
    ASSERT_TRUE(id) << id.error().to_string();
    EXPECT_EQ(*id, fixture_identity());
  }
  // Reply-to tag 0: no list at all.
  auto none = records::decode_identity(untrusted(patched(kIdentity, 68, {0})), 4);
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_FALSE(none->reply_to);
  EXPECT_EQ(none->bcc, std::vector<records::EmailAddress>{});
}

TEST(IdentityRecords, TheSignaturesCountInTheEstimate) {
  Bytes with_html = patched(kIdentity, 100, {'<', 'p', '>'});
  auto object = records::identity_object(trusted(with_html), 4);
  ASSERT_TRUE(object) << object.error().to_string();
  EXPECT_EQ(object->field_lengths, (std::array<uint64_t, 2>{2, 3}));
  EXPECT_EQ(std::get<records::Identity>(object->value).html_signature, "<p>");
}

TEST(SubmissionRecords, Decode) {
  records::EmailSubmission want;
  want.document_id = 9;
  want.ids = {10, 11, 12};
  want.time = 100000000;
  want.number = 7;
  want.undo_status = 1;
  want.sender = {"a@b.cd", std::vector<std::pair<std::string, std::optional<std::string>>>{{"SIZE", "1024"}}};
  want.recipients = {{"recipient@example.org", std::nullopt}};
  want.delivery_status = {{"r@x.io", "250 2.0.0 OK", 1, 0}};
  for (const Archive& a : {trusted(kSubmission), untrusted(kSubmission)}) {
    auto s = records::decode_submission(a, 9);
    ASSERT_TRUE(s) << s.error().to_string();
    EXPECT_EQ(*s, want);
  }
  // The parameter without its value, and no number.
  auto changed = records::decode_submission(untrusted(patched(patched(kSubmission, 8, {0}), 120, {0})), 9);
  ASSERT_TRUE(changed) << changed.error().to_string();
  EXPECT_EQ(changed->sender.parameters->at(0).second, std::nullopt);
  EXPECT_EQ(changed->number, std::nullopt);
}

TEST(SubmissionRecords, TagsOutOfRangeAreUnreadable) {
  struct Case {
    const char* name;
    std::size_t at;
    uint8_t value;
  } cases[] = {
      {"undo status 3", 136, 3},
      {"delivered 4", 92, 4},
      {"displayed 2", 93, 2},
      {"number tag 2", 120, 2},
      {"parameter value tag 2", 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bad = patched(kSubmission, c.at, {c.value});
    for (const Archive& a : {untrusted(bad), trusted(bad)}) {
      auto s = records::decode_submission(a, 9);
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().error_class(), model::ErrorClass::Account);
      EXPECT_NE(s.error().message().find("store.deserialize-error"), std::string::npos) << s.error().message();
    }
  }
}

TEST(SieveRecords, Decode) {
  records::SieveScript want;
  want.document_id = 2;
  want.name = "vacation";
  for (uint8_t i = 0; i < 32; ++i) want.blob_hash[i] = i;
  want.size = 1000;
  want.vacation = records::VacationResponse{1700000000, std::nullopt, "Out of office", "Back soon", std::nullopt};
  for (const Archive& a : {trusted(kSieve), untrusted(kSieve)}) {
    auto s = records::decode_sieve_script(a, 2);
    ASSERT_TRUE(s) << s.error().to_string();
    EXPECT_EQ(*s, want);
  }
  auto object = records::sieve_script_object(trusted(kSieve), 2);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->blob, want.blob_hash);
  EXPECT_EQ(object->blob_size, 1000u);
}

TEST(SieveRecords, VacationParts) {
  // Vacation tag 0: nothing after it is read, even a damaged tag.
  auto none = records::decode_sieve_script(untrusted(patched(kSieve, 72, {0})), 2);
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_FALSE(none->vacation);
  auto ignored = records::decode_sieve_script(trusted(patched(patched(kSieve, 72, {0}), 80, {7})), 2);
  ASSERT_TRUE(ignored) << ignored.error().to_string();
  // Both date tags 0: neither date.
  auto dates = records::decode_sieve_script(untrusted(patched(kSieve, 80, {0})), 2);
  ASSERT_TRUE(dates) << dates.error().to_string();
  EXPECT_EQ(dates->vacation->from_date, std::nullopt);
  EXPECT_EQ(dates->vacation->to_date, std::nullopt);
  // A date tag of 2 is refused.
  EXPECT_FALSE(records::decode_sieve_script(untrusted(patched(kSieve, 96, {2})), 2));
}

TEST(RecordFrame, ShortRootsAndDamagedValuesAreReported) {
  struct Case {
    model::Collection collection;
    Bytes stored;
    const char* message;
  } cases[] = {
      {model::Collection::Identity, Archive::pack(Bytes(55, 0), 0xA0),
       "Archive size mismatch, expected 56 bytes but got 55 bytes."},
      {model::Collection::EmailSubmission, Archive::pack(Bytes(79, 0), 0xA0),
       "Archive size mismatch, expected 80 bytes but got 79 bytes."},
      {model::Collection::SieveScript, Archive::pack(Bytes(127, 0), 0xA0),
       "Archive size mismatch, expected 128 bytes but got 127 bytes."},
      // The e-mail offset pointing past the payload, without a check value.
      {model::Collection::Identity, patched(support::concat(kIdentity, {0x80}), 64, {0x7F, 0, 0, 0}),
       "Archive access failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<records::ReadResult> values;
    auto unpacked = Archive::unpack(c.stored);
    ASSERT_TRUE(unpacked) << unpacked.error().to_string();
    values.push_back({1, std::move(*unpacked)});
    auto r = records::decode(v016::store::Store(), 1, c.collection, std::move(values), std::nullopt);
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_TRUE(r->batch.empty());
    ASSERT_EQ(r->items.size(), 1u);
    EXPECT_TRUE(r->items[0].message.starts_with("cannot read the v0.16 object: ")) << r->items[0].message;
    EXPECT_NE(r->items[0].message.find(c.message), std::string::npos) << r->items[0].message;
  }
}

TEST(RecordFrame, EmptyBatchesOfEveryDecodedCollection) {
  for (auto c : {model::Collection::Email, model::Collection::Mailbox, model::Collection::Identity,
                 model::Collection::EmailSubmission, model::Collection::SieveScript}) {
    auto r = records::decode(v016::store::Store(), 1, c, {}, std::nullopt);
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ(r->batch.collection, c);
    EXPECT_TRUE(r->batch.empty());
    EXPECT_TRUE(r->items.empty());
  }
}

}  // namespace
}  // namespace source_v016
