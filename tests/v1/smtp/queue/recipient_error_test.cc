#include "v1/smtp/queue/recipient_error.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace v1::smtp::queue {
namespace {

using support::hex;

TEST(RecipientError, ArchivedBytes) {
  using K = RecipientError::Kind;
  struct Case {
    const char* name;
    RecipientError error;
    std::vector<uint8_t> bytes;
    std::size_t record;
  } cases[] = {
      {"rate limited, empty context", {"", K::RateLimited, {}}, hex("00000000 00000000 06 0000000000000000"), 0},
      {"dns error", {"abc", K::DnsError, std::string("timeout")},
       hex("616263 74696D656F7574"          // the two texts
           "F6FFFFFF 03000000 00"           // context: 10 bytes back, 3 bytes, tag 0
           "F0FFFFFF 07000000"),            // payload at 3, from byte 19: 16 back, 7 bytes
       10},
      {"unexpected response", {"c", K::UnexpectedResponse, Response{"MAIL", 550, {5, 7, 1}, "no"}},
       hex("63 4D41494C 6E6F"               // context, the response's two texts
           "FAFFFFFF 04000000 2602 050701"  // first text at 1, from 7; code 550, 5.7.1
           "F1FFFFFF 02000000"              // second text at 5, from 20
           "E4FFFFFF 01000000 01"           // context at 0, from 28
           "E2FFFFFF 00000000"),            // the response record at 7, from 37
       28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out;
    auto r = c.error.archive(out);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.record);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(RecipientError, AppendsAfterWhatTheBufferHolds) {
  std::vector<uint8_t> out(5, 0xEE);
  RecipientError e{"", RecipientError::Kind::ConcurrencyLimited, {}};
  auto r = e.archive(out);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 5u);
  EXPECT_EQ(out.size(), 22u);
  EXPECT_EQ(out[13], 7);
}

}  // namespace
}  // namespace v1::smtp::queue
