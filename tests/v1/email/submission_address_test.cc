// Envelope addresses of archived e-mail submissions: checks and conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex.h"
#include "v1/email/submission_address.h"

namespace v1::email::submission {
namespace {

using support::hex;

// Checks the address at the start of the buffer's 17-byte root.
bool check_root_address(const v1::store::Bytes& buffer) {
  generic::store::ArchiveValidator v(buffer);
  std::size_t root = 0;
  if (!v.root(kArchivedAddressSize, 1, root)) return false;
  return check_archived_address(v, root);
}

// A pair ("SIZE", "100") before the address "a@b" whose list holds it.
const char* const kWithPair =
    "53 49 5A 45 FF FF FF FF  01  31 30 30 FF FF FF FF FF"
    "61 40 62 FF FF FF FF FF  01  E6 FF FF FF  01 00 00 00";

TEST(SubmissionAddress, FixedVectors) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases{
      {"61 40 62 FF FF FF FF FF  00  00 00 00 00  00 00 00 00", true},
      {"61 40 62 FF FF FF FF FF  01  F7 FF FF FF  00 00 00 00", true},   // present, no pairs
      {"61 40 62 FF FF FF FF FF  02  F7 FF FF FF  00 00 00 00", false},  // presence byte 2
      {"61 40 62 FF FF FF FF FF  01  F7 FF FF FF  01 00 00 00", false},  // pair past the window
      {"61 62 63 64 65 66 67 68  00  00 00 00 00  00 00 00 00", true},   // eight inline bytes
      {"88 00 00 00 00 00 00 00  00  00 00 00 00  00 00 00 00", false},  // out of line, length 8
      {"C3 28 FF FF FF FF FF FF  00  00 00 00 00  00 00 00 00", false},  // not UTF-8
      {kWithPair, true},
  };
  for (const Case& c : cases) EXPECT_EQ(check_root_address(hex(c.bytes)), c.valid) << c.bytes;

  v1::store::Bytes bad_value = hex(kWithPair);
  bad_value[8] = 2;
  EXPECT_FALSE(check_root_address(bad_value));
}

TEST(SubmissionAddress, Conversion) {
  auto with_pair = address_from_archived(hex(kWithPair), 17);
  ASSERT_TRUE(with_pair);
  EXPECT_EQ(with_pair->email, "a@b");
  ASSERT_TRUE(with_pair->parameters);
  ASSERT_EQ(with_pair->parameters->size(), 1u);
  EXPECT_EQ((*with_pair->parameters)[0].first, "SIZE");
  EXPECT_EQ((*with_pair->parameters)[0].second, std::optional<std::string>("100"));

  auto absent = address_from_archived(hex("FF FF FF FF FF FF FF FF  00  00 00 00 00  00 00 00 00"), 0);
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->email, "");
  EXPECT_FALSE(absent->parameters);
  auto empty = address_from_archived(hex("61 40 62 FF FF FF FF FF  01  F7 FF FF FF  00 00 00 00"), 0);
  ASSERT_TRUE(empty && empty->parameters);
  EXPECT_TRUE(empty->parameters->empty());
}

TEST(SubmissionAddress, RoundTripsTheSubmissionWriter) {
  SubmissionValue s;
  s.sender.email = "a.rather.long.sender@example.org";
  s.sender.parameters = std::vector<std::pair<std::string, std::optional<std::string>>>{
      {"SIZE", "12345"}, {"a-long-parameter-name", std::nullopt}, {"RET", "a value longer than eight"}};
  auto payload = archive_value(s);
  ASSERT_TRUE(payload) << payload.error();
  generic::store::ArchiveValidator v(*payload);
  std::size_t root = 0;
  ASSERT_TRUE(v.root(kSubmissionRoot, 1, root));
  constexpr std::size_t kSenderAt = 30;  // after ids, id, time, number and status
  EXPECT_TRUE(check_archived_address(v, root + kSenderAt));
  auto sender = address_from_archived(*payload, root + kSenderAt);
  ASSERT_TRUE(sender);
  EXPECT_EQ(sender->email, s.sender.email);
  EXPECT_EQ(sender->parameters, s.sender.parameters);
}

}  // namespace
}  // namespace v1::email::submission
