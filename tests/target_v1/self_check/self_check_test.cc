#include "target_v1/self_check/self_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/hash/xxh3.h"
#include "support/hex.h"

namespace target_v1::self_check {
namespace {

using v1::store::Bytes;

Bytes as_bytes(v1::store::ByteView v) { return Bytes(v.begin(), v.end()); }
Bytes test_hex(std::string_view text) { return ::support::hex(text); }

Bytes stock_mailbox_copy() {
  const auto stock = stock_v1_mailbox();
  return Bytes(stock.begin(), stock.end());
}

// `payload check:u32be 0xA0`, the uncompressed stored form.
Bytes sealed_plain(Bytes payload) {
  const auto check = static_cast<uint32_t>(platform::hash::xxh3_64(payload));
  for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<uint8_t>(check >> shift));
  payload.push_back(0xA0);
  return payload;
}

TEST(V1SelfCheck, StockFormsPassBothWays) {
  const auto failure = v1_archive_round_trip();
  EXPECT_FALSE(failure) << failure->to_string();
}

TEST(V1SelfCheck, StockMailboxIsTheDocumentedBytes) {
  const std::string expected =
      "46697874757265732FC39C6EC3AF636F646520F09F93AC"
      "010000000200000004030201"
      "070000001100000000000000" "090000000181000000000000"
      "97000000C5FFFFFF" "07000000" "0103000000" "EFBEADDE" "C7FFFFFF03000000" "CBFFFFFF02000000" "1500"
      "86DB21DB" "A0";
  EXPECT_EQ(Bytes(stock_v1_mailbox().begin(), stock_v1_mailbox().end()), test_hex(expected));
  const auto stock = stock_v1_mailbox();
  const auto check = static_cast<uint32_t>(platform::hash::xxh3_64(stock.first(98)));
  EXPECT_EQ(check, 0x86DB21DBu);
}

TEST(V1SelfCheck, FlippedMailboxByteFailsToDecode) {
  Bytes broken = stock_mailbox_copy();
  broken[30] ^= 0x01;
  const auto failure = check_fixtures(broken, Bytes{});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, V1FixtureError::Kind::Failed);
  EXPECT_EQ(failure->fixture, "mailbox");
  EXPECT_EQ(failure->direction, Direction::Decode);
  ASSERT_TRUE(failure->error);
  EXPECT_EQ(failure->to_string(), "v1 fixture mailbox failed to decode: " + failure->error->to_string());
  EXPECT_NE(failure->error->to_string().find("data-corruption"), std::string::npos) << failure->error->to_string();
}

TEST(V1SelfCheck, ChangedRoleWordWithItsCheckValueIsAMismatch) {
  Bytes payload = stock_mailbox_copy();
  payload.resize(98);
  payload[96] = 0x16;
  const auto failure = check_fixtures(sealed_plain(payload), Bytes{});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->to_string(), "v1 fixture mailbox, does not match the stock v1 encoding after decode");
}

TEST(V1SelfCheck, MailboxListPointingOutsideItsRangeFailsValidation) {
  Bytes payload = stock_mailbox_copy();
  payload.resize(98);
  payload[59 + 25] = 0x09;  // nine subscribers run into the grants' bytes and past the root
  const auto failure = check_fixtures(sealed_plain(payload), Bytes{});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, V1FixtureError::Kind::Failed);
  ASSERT_TRUE(failure->error);
  EXPECT_NE(failure->error->to_string().find("Archive access failed"), std::string::npos);
}

TEST(V1SelfCheck, KeywordFailures) {
  Bytes short_list = keyword_fixture_payload();
  short_list[short_list.size() - 4] = 0xE7;  // count 999
  short_list[short_list.size() - 3] = 0x03;
  const auto decode = check_fixtures(stock_v1_mailbox(), sealed_plain(short_list));
  ASSERT_TRUE(decode);
  EXPECT_EQ(decode->to_string(), "v1 fixture keywords, does not match the stock v1 encoding after decode");

  // The same list stored without compression decodes, but is not what this
  // build's encoder writes.
  const auto encode = check_fixtures(stock_v1_mailbox(), sealed_plain(keyword_fixture_payload()));
  ASSERT_TRUE(encode);
  EXPECT_EQ(encode->to_string(), "v1 fixture keywords, does not match the stock v1 encoding after encode");
}

TEST(V1SelfCheck, KeywordPayloadLayout) {
  const Bytes payload = keyword_fixture_payload();
  ASSERT_EQ(payload.size(), 16786u);
  EXPECT_EQ(std::string(payload.begin(), payload.begin() + 17), "$custom-keyword-2");
  // Element 0: "$seen" (tag 1, eight zero bytes); element 2: tag 0, length
  // 17 (0x91 00 00 00), offset from its field (byte 7797) to byte 0.
  EXPECT_EQ(as_bytes(v1::store::ByteView(payload).subspan(7778, 9)), test_hex("010000000000000000"));
  EXPECT_EQ(as_bytes(v1::store::ByteView(payload).subspan(7778 + 18, 9)), test_hex("00910000008BE1FFFF"));
  EXPECT_EQ(as_bytes(v1::store::ByteView(payload).last(8)), test_hex("D8DCFFFFE8030000"));
}

// The stock keyword form is a frame made against a server dictionary whose
// content is unknown: the start-up check passes on the mailbox alone and
// says plainly that the keywords are not checked.
TEST(V1SelfCheck, KeywordFixtureIsReportedNotChecked) {
  EXPECT_FALSE(v1_archive_round_trip());
  const std::string_view note = keywords_not_checked();
  EXPECT_TRUE(note.starts_with("v1 fixture keywords not checked: ")) << note;
  EXPECT_NE(note.find("40287"), std::string_view::npos) << note;
}

}  // namespace
}  // namespace target_v1::self_check
