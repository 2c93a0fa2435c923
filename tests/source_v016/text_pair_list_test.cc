// The optional text pair list of archived records: its check and its
// decoder, over bytes written out by hand from the layout and over lists
// laid out by the archive builder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "source_v016/archive_builder.h"
#include "source_v016/calendar_archive.h"
#include "support/hex.h"

namespace source_v016 {
namespace {

using testing::ArchiveBuilder;
using testing::Filler;
using testing::Rec;
using testing::TextRef;

using Pairs = std::vector<OptionalTextPair>;

// "Content-Type" out of line at 0; two pairs at 12 (the first both texts,
// the second only its second text); the list field at 60.
const char kTwoPairsHex[] =
    "43 6F 6E 74 65 6E 74 2D 54 79 70 65"              // "Content-Type"
    "01 00 00 00 8C 00 00 00 F0 FF FF FF"              // first present: 12 bytes at -16
    "01 00 00 00 74 65 78 74 FF FF FF FF"              // second present: "text"
    "00 00 00 00 00 00 00 00 00 00 00 00"              // first absent
    "01 00 00 00 61 FF FF FF FF FF FF FF"              // second present: "a"
    "D0 FF FF FF 02 00 00 00";                         // list: 2 pairs at -48
constexpr std::size_t kTwoPairsField = 60;

bool text_pairs_valid(const std::vector<uint8_t>& bytes, std::size_t field) {
  ArchiveValidator v(bytes);
  check_text_pair_list(v, field);
  return v.ok();
}

TEST(TextPairList, FixedBytesCheckAndDecode) {
  const auto bytes = support::hex(kTwoPairsHex);
  ASSERT_EQ(bytes.size(), kTwoPairsField + 8);
  EXPECT_TRUE(text_pairs_valid(bytes, kTwoPairsField));
  EXPECT_EQ(decode_text_pair_list(bytes, kTwoPairsField),
            (Pairs{{"Content-Type", "text"}, {std::nullopt, "a"}}));

  // An empty list is valid and decodes to an empty list.
  const auto empty = support::hex("00 00 00 00 00 00 00 00");
  EXPECT_TRUE(text_pairs_valid(empty, 0));
  EXPECT_EQ(decode_text_pair_list(empty, 0), Pairs{});
}

TEST(TextPairList, DamagedBytesAreInvalid) {
  struct Case {
    const char* what;
    std::size_t at;
    uint8_t value;
    bool decodes;  // the decoder (which trusts alignment and order) reads the bytes
  } cases[] = {
      {"option tag 2 on a first text", 24, 2, false},
      {"option tag 2 on a second text", 48, 2, false},
      {"list not aligned to 4", 60, 0xD2, true},
      {"list outside the payload", 60, 0x04, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = support::hex(kTwoPairsHex);
    bytes[c.at] = c.value;
    EXPECT_FALSE(text_pairs_valid(bytes, kTwoPairsField));
    EXPECT_EQ(decode_text_pair_list(bytes, kTwoPairsField).has_value(), c.decodes);
  }
}

TEST(TextPairList, BuiltListsDecodeToWhatWasLaidOut) {
  const Pairs cases[] = {
      {},
      {{std::nullopt, std::nullopt}},
      {{"charset", "utf-8"}, {"boundary", "a-rather-long-boundary-text"}, {std::nullopt, "x"}, {"y", std::nullopt}},
  };
  for (const auto& pairs : cases) {
    ArchiveBuilder b;
    const auto list = b.list(pairs.size(), 24, 4, [&](std::size_t i) -> Filler {
      std::optional<TextRef> first, second;
      if (pairs[i].first) first = b.text(*pairs[i].first);
      if (pairs[i].second) second = b.text(*pairs[i].second);
      return [first, second](Rec& r) {
        if (first) {
          r.u8(0, 1);
          r.text(4, *first);
        }
        if (second) {
          r.u8(12, 1);
          r.text(16, *second);
        }
      };
    });
    Rec root = b.root(8, 4);
    root.list(0, list);
    b.append(root);
    SCOPED_TRACE(pairs.size());
    EXPECT_TRUE(text_pairs_valid(b.bytes, root.at));
    EXPECT_EQ(decode_text_pair_list(b.bytes, root.at), pairs);
  }
}

}  // namespace
}  // namespace source_v016
