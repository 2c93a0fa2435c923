#include "v1/smtp/queue/queued_message.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/store/error_helpers.h"

namespace v1::smtp::queue {
namespace {

using support::hex;
namespace t = v1::store::testing;

// A message with one scheduled recipient, one count quota and one tenant,
// laid out by hand: return path at 0, the recipient's address at 3, its
// record at 6, the quota entry at 77, the tenant at 102, the root at 106.
const std::vector<uint8_t> kSmallArchive = hex(
    "73 40 78"                                   // "s@x"
    "72 40 79"                                   // "r@y"
    "FDFFFFFF 03000000"                          // address: 3 back, 3 bytes
    "0010000000000000 02000000"                  // retry due 0x1000, 2 attempts
    "0020000000000000 01000000"                  // notify due 0x2000, 1 notification
    "00 0005000000000000"                        // expires: time to live 0x500
    "6162636465666768"                           // queue "abcdefgh"
    "00 00000000"                                // Scheduled
    "0400000000000000"                           // flags
    "00 0000000000000000"                        // no orcpt
    "01 02010000000000000000000000000000 0000000000000000"  // count quota, key 0x0102
    "07000000"                                   // tenant 7
    "1000000000000000"                           // created 0x10
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "6EFFFFFF 03000000"                          // return path at 0, from 146
    "6CFFFFFF 01000000"                          // recipients at 6, from 154
    "00 7F000001 000000000000000000000000"       // IPv4 127.0.0.1
    "1900"                                       // port 25
    "0100000000000000"                           // flags
    "00 0000000000000000"                        // no envelope id
    "FFFF"                                       // priority -1
    "E803000000000000"                           // size 1000
    "7DFFFFFF 01000000"                          // quota at 77, from 208
    "8EFFFFFF 01000000");                        // tenants at 102, from 216

QueuedMessage small_message() {
  QueuedMessage m;
  m.created = 0x10;
  m.blob_hash.fill(0xAA);
  m.return_path = "s@x";
  QueuedRecipient r;
  r.address = "r@y";
  r.retry_due = 0x1000;
  r.retry_count = 2;
  r.notify_due = 0x2000;
  r.notify_count = 1;
  r.expires = {false, 0x500};
  r.queue_name = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  r.flags = 4;
  m.recipients.push_back(r);
  m.received_from_ip.bytes = {127, 0, 0, 1};
  m.received_via_port = 25;
  m.flags = 1;
  m.priority = -1;
  m.size = 1000;
  QuotaEntry q;
  q.kind = QuotaEntry::Kind::Count;
  q.key[0] = 0x02;
  q.key[1] = 0x01;
  m.quota_entries.push_back(q);
  m.extra_events = {7};
  return m;
}

// A message using every variant: both failure kinds, a completed
// recipient, attempts expiry, orcpt, IPv6, envelope id and every quota tag.
QueuedMessage full_message() {
  QueuedMessage m = small_message();
  m.received_from_ip.v6 = true;
  for (int i = 0; i < 16; ++i) m.received_from_ip.bytes[i] = static_cast<uint8_t>(i + 1);
  m.env_id = "envelope-id-1";
  QueuedRecipient done = m.recipients[0];
  done.address = "done@example.org";
  done.status.kind = RecipientStatus::Kind::Completed;
  done.status.response = Response{"mx.example.org", 250, {2, 0, 0}, "queued as 12"};
  done.orcpt = "rfc822;done@example.org";
  QueuedRecipient temp = m.recipients[0];
  temp.status.kind = RecipientStatus::Kind::TemporaryFailure;
  temp.status.error = RecipientError{"mx2", RecipientError::Kind::UnexpectedResponse,
                                     Response{"RCPT TO", 451, {4, 7, 1}, "try later"}};
  temp.expires = {true, 5};
  QueuedRecipient perm = m.recipients[0];
  perm.status.kind = RecipientStatus::Kind::PermanentFailure;
  perm.status.error = RecipientError{"mx3", RecipientError::Kind::ConcurrencyLimited, {}};
  QueuedRecipient dns = m.recipients[0];
  dns.status.kind = RecipientStatus::Kind::TemporaryFailure;
  dns.status.error = RecipientError{"", RecipientError::Kind::DnsError, std::string("no MX")};
  m.recipients.insert(m.recipients.end(), {done, temp, perm, dns});
  QuotaEntry size;
  size.kind = QuotaEntry::Kind::Size;
  size.key[15] = 9;
  size.value = 77;
  QuotaEntry bytes;
  bytes.kind = QuotaEntry::Kind::Bytes;
  bytes.bytes = {0xFF, 0xFE, 0x00};
  bytes.value = 3;
  QuotaEntry value;
  value.kind = QuotaEntry::Kind::Value;
  value.value = 0xABCDEF;
  QuotaEntry blob;
  blob.kind = QuotaEntry::Kind::Blob;
  blob.blob.fill(0x5A);
  m.quota_entries.insert(m.quota_entries.end(), {size, bytes, value, blob});
  m.extra_events = {3, 9};
  return m;
}

TEST(QueuedMessageArchive, WritesTheLayoutByteForByte) {
  auto a = small_message().to_archive();
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, kSmallArchive);
  for (bool checked : {true, false}) {
    auto m = QueuedMessage::from_archive(kSmallArchive, checked);
    ASSERT_TRUE(m) << m.error().to_string();
    EXPECT_EQ(*m, small_message());
  }
  EXPECT_EQ(small_message().quota_entries[0].counter_key(),
            (std::array<uint8_t, 17>{8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
}

TEST(QueuedMessageArchive, RoundTripsEveryVariant) {
  const QueuedMessage m = full_message();
  auto a = m.to_archive();
  ASSERT_TRUE(a);
  EXPECT_EQ(check_message_archive(*a), std::nullopt);
  for (bool checked : {true, false}) {
    auto back = QueuedMessage::from_archive(*a, checked);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, m);
  }
  EXPECT_EQ(m.quota_entries[4].blob_size(), 0x5A5A5A5A5A5A5A5Aull);
}

TEST(QueuedMessageArchive, EmptyRootReads) {
  auto a = QueuedMessage().to_archive();
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), kMessageRootSize);
  auto m = QueuedMessage::from_archive(*a, true);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->recipients.empty());
}

TEST(QueuedMessageArchive, ShortPayloads) {
  const std::vector<uint8_t> short_one(117, 0);
  auto checked = QueuedMessage::from_archive(short_one, true);
  ASSERT_FALSE(checked);
  EXPECT_EQ(t::event_name(checked.error()), "store.data-corruption");
  EXPECT_EQ(t::context_keys(checked.error()), (std::vector<std::string>{"details", "value", "causedBy"}));
  EXPECT_EQ(t::text_of(checked.error(), trc::Key::Details),
            "Archive size mismatch, expected 118 bytes but got 117 bytes.");
  EXPECT_EQ(t::bytes_of(checked.error(), trc::Key::Value), short_one);

  auto unchecked = QueuedMessage::from_archive(short_one, false);
  ASSERT_FALSE(unchecked);
  EXPECT_EQ(t::event_name(unchecked.error()), "store.deserialize-error");
  EXPECT_EQ(t::context_keys(unchecked.error()),
            (std::vector<std::string>{"value", "details", "causedBy", "reason"}));
  EXPECT_EQ(t::text_of(unchecked.error(), trc::Key::Details), "Archive access failed");
}

TEST(QueuedMessageArchive, ChecksWithoutCheckValue) {
  struct Case {
    const char* name;
    std::size_t pos;
    uint8_t byte;
    bool accepted;
  } cases[] = {
      {"status tag 4", 6 + 49, 4, false},
      {"orcpt tag 2", 6 + 62, 2, false},
      {"expiry tag 2", 6 + 32, 2, false},
      {"quota tag 5", 77, 5, false},
      {"address tag 2", 106 + 56, 2, false},
      {"envelope id tag 2", 106 + 83, 2, false},
      {"return path not UTF-8", 0, 0xFF, false},
      {"address pointer before the payload", 6, 0xF0, false},
      {"plain field changed", 106, 0x99, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = kSmallArchive;
    bytes[c.pos] = c.byte;
    auto m = QueuedMessage::from_archive(bytes, false);
    EXPECT_EQ(m.has_value(), c.accepted);
    if (!m) {
      EXPECT_EQ(t::event_name(m.error()), "store.deserialize-error");
    }
  }
}

TEST(QueuedMessageArchive, ClaimOrder) {
  // The return path's bytes placed after the recipient array: out of claim
  // order. Moving the text of "s@x" to 77 (over the quota entry's first
  // three bytes, an empty quota list then) is refused; at 0 it is accepted.
  auto bytes = kSmallArchive;
  bytes[77] = 's';
  bytes[78] = '@';
  bytes[79] = 'x';
  bytes[106 + 40] = 0x6E + 77;  // return path at 77
  bytes[106 + 106] = 0;         // no quota entries
  ASSERT_FALSE(QueuedMessage::from_archive(bytes, false));
  bytes[106 + 40] = 0x6E;  // back at 0
  EXPECT_TRUE(QueuedMessage::from_archive(bytes, false));
}

TEST(QueuedMessageArchive, DeliveryErrorChecks) {
  QueuedMessage m = small_message();
  m.recipients[0].status.kind = RecipientStatus::Kind::TemporaryFailure;
  m.recipients[0].status.error = RecipientError{"h", RecipientError::Kind::RateLimited, {}};
  auto a = m.to_archive();
  ASSERT_TRUE(a);
  // The error record follows the return path, the address and the context
  // "h": 3 + 3 + 1; its kind is at 8.
  ASSERT_EQ((*a)[7 + 8], 6);
  auto back = QueuedMessage::from_archive(*a, false);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->recipients[0].status, m.recipients[0].status);
  (*a)[7 + 8] = 10;
  EXPECT_FALSE(QueuedMessage::from_archive(*a, false));
}

TEST(QueuedMessageArchive, TrustedPayloadIsStillBoundsChecked) {
  auto bytes = kSmallArchive;
  bytes[106 + 48] = 0x00;  // the recipient array pointer now leads past the end
  bytes[106 + 49] = 0x10;
  auto m = QueuedMessage::from_archive(bytes, true);
  ASSERT_FALSE(m);
  EXPECT_EQ(t::event_name(m.error()), "store.deserialize-error");
  EXPECT_EQ(t::text_of(m.error(), trc::Key::Details), "Archive access failed");
}

TEST(QueuedMessageArchive, QuotaByteListNeedNotBeText) {
  QueuedMessage m = small_message();
  QuotaEntry bytes;
  bytes.kind = QuotaEntry::Kind::Bytes;
  bytes.bytes = {0xC3, 0x28};
  m.quota_entries = {bytes};
  auto a = m.to_archive();
  ASSERT_TRUE(a);
  EXPECT_TRUE(QueuedMessage::from_archive(*a, false));
}

}  // namespace
}  // namespace v1::smtp::queue
