// The version 0.16 value self-check and the structural checks of its
// sample roots.
#include "source_v016/self_check.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v016/store/archive.h"
#include "v016/store/archived_mail.h"

namespace source_v016 {
namespace {

using support::hex;
using v016::store::Bytes;

Bytes fixture_payload() {
  auto archive = v016::store::Archive::unpack(mailbox_fixture_bytes());
  EXPECT_TRUE(archive);
  return Bytes(archive->payload.data(), archive->payload.data() + archive->payload.size());
}

TEST(SelfCheck, TheStockMailboxPasses) {
  EXPECT_EQ(mailbox_fixture_bytes().size(), 121u);
  EXPECT_FALSE(v016_archive_round_trip());
  EXPECT_EQ(validate_mailbox_fixture(fixture_payload()), 116u - 44u);
}

TEST(SelfCheck, DamagedMailboxRootsFailValidation) {
  const Bytes good = fixture_payload();
  const std::size_t r = good.size() - 44;
  struct Case {
    const char* name;
    std::size_t at;
    uint8_t byte;
  } cases[] = {
      {"role above 11", r + 8, 12},
      {"sort order tag above 1", r + 16, 2},
      {"subscribers past the root", r + 32, 200},
      {"access list misaligned", r + 36, 0xB0},
      {"name not UTF-8", 9, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    bad[c.at] = c.byte;
    EXPECT_FALSE(validate_mailbox_fixture(bad));
  }
  EXPECT_FALSE(validate_mailbox_fixture(Bytes(good.begin() + 1, good.end()))) << "shorter than the root, misaligned";
}

TEST(SelfCheck, KeywordLists) {
  // "urgent" (padded to 8), items $seen and "urgent", the root (relptr from
  // 32 back to 8, count 2).
  const Bytes good = hex(
      "75 72 67 65 6E 74 00 00"
      "01 00 00 00 00 00 00 00 00 00 00 00"
      "00 00 00 00 E8 FF FF FF 06 00 00 00"
      "E8 FF FF FF 02 00 00 00");
  EXPECT_EQ(validate_keyword_list(good), 32u);
  Bytes tag = good;
  tag[8] = 30;
  EXPECT_FALSE(validate_keyword_list(tag));
  Bytes text = good;
  text[0] = 0xFF;
  EXPECT_FALSE(validate_keyword_list(text));
  Bytes count = good;
  count[36] = 3;
  EXPECT_FALSE(validate_keyword_list(count));

  // The writer lays the same list out byte for byte.
  auto stored = v016::store::encode_keyword_list({v016::types::Keyword::known(1), v016::types::Keyword::other("urgent")});
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(Bytes(stored->begin(), stored->end() - 5), good);
}

TEST(SelfCheck, TheKeywordSampleIsACompressedListOfAThousand) {
  const Bytes& stored = keyword_fixture_bytes();
  ASSERT_EQ(stored.size(), 3122u);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), hex("4C 4D 00 00"));
  EXPECT_EQ(stored.back(), 0xB0);
  const auto sample = keyword_fixture();
  ASSERT_EQ(sample.size(), 1000u);
  EXPECT_EQ(sample[7].other_text(), "$custom-keyword-7");
  EXPECT_EQ(sample[9].other_text(), "$label/project-alpha");
  EXPECT_EQ(sample[998].tag(), 8);
}

TEST(SelfCheck, FailureTexts) {
  const FixtureFailure mismatch{FixtureFailure::Kind::Mismatch, FixtureFailure::Step::Encode, "keywords", {}};
  EXPECT_EQ(mismatch.to_string(), "v0.16 fixture keywords does not match the stock v0.16.27 encoding after encode");
  const FixtureFailure failed{FixtureFailure::Kind::Failed, FixtureFailure::Step::Decode, "mailbox",
                              v016::store::Error(v016::trc::StoreEvent::DeserializeError)};
  EXPECT_TRUE(failed.to_string().starts_with("v0.16 fixture mailbox failed to decode: ")) << failed.to_string();
}

}  // namespace
}  // namespace source_v016
