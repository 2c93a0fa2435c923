// Change-log value decoding: fixed byte vectors and round trips through the
// store's own change-set and named-list writers.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/leb128.h"
#include "source_v1/change_set.h"
#include "support/hex.h"
#include "v1/store/change_set.h"

namespace source_v1 {
namespace {

using support::hex;
using Ids = std::vector<uint64_t>;

TEST(ChangeSetDecode, FixedVectors) {
  struct Case {
    std::string bytes;
    bool pairs;
    std::optional<DecodedChangeSet> want;
  };
  DecodedChangeSet inserted_5_6_7;
  inserted_5_6_7.inserted = {5, 6, 7};
  DecodedChangeSet updated_5_8;
  updated_5_8.updated = {5, 8};
  DecodedChangeSet paired;
  paired.inserted = {(uint64_t{2} << 32) | 0xFFFFFFFEu};
  // Parts 1 (container 4) and 7 (container 2), 5 (item 9) and 8 (items 3,
  // 9): with the extension both updated lists are sorted and unique.
  DecodedChangeSet extended;
  extended.containers_updated = {2, 4};
  extended.updated = {3, 9};
  // Without an extension the stored order and repetitions stay.
  DecodedChangeSet unsorted;
  unsorted.updated = {9, 3, 3};
  // Every first-group part in its list: 1 2 4 8 containers, 16 32 64 items.
  DecodedChangeSet all;
  all.containers_inserted = {1};
  all.containers_updated = {2};
  all.containers_changed = {3};
  all.containers_deleted = {4};
  all.inserted = {5};
  all.updated = {6};
  all.deleted = {7};
  const std::vector<Case> cases{
      {"00", false, DecodedChangeSet{}},
      {"80 00", false, DecodedChangeSet{}},
      {"80", false, std::nullopt},
      {"80 04", false, std::nullopt},
      {"00 00", false, std::nullopt},
      {"", false, std::nullopt},
      {"10 03 05 01 01", false, inserted_5_6_7},
      {"10 03 05 01 01 00", false, std::nullopt},
      {"10 03 05 01", false, std::nullopt},
      {"20 02 05 03", false, updated_5_8},
      {"20 02 05 03", true, std::nullopt},
      {"10 01 02 03", true, paired},
      {"A2 01 01 04 09 03 01 02 02 03 06", false, extended},
      {"20 03 09 FA FF FF FF FF FF FF FF FF 01 00", false, unsorted},
      {"7F 01 01 01 01 01 01 01 01 02 03 04 05 06 07", false, all},
      // A tenth number byte above 1 is malformed.
      {"10 01 FF FF FF FF FF FF FF FF FF 02", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_change_set(hex(c.bytes), c.pairs), c.want) << c.bytes << " pairs " << c.pairs;
  }
}

TEST(ChangeSetDecode, PairedElementAddsToPreviousHalves) {
  // (10, 7) then high delta 2 and zigzag 3 (-2): (12, 5).
  auto got = decode_change_set(hex("10 02 0A 0E 02 03"), true);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->inserted, (Ids{(uint64_t{10} << 32) | 7, (uint64_t{12} << 32) | 5}));
}

TEST(ChangeSetDecode, RoundTripsTheStoreWriter) {
  for (bool wide : {false, true}) {
    v1::store::ChangeSet cs;
    cs[v1::store::ChangeSet::kInserted] = {7, 3};
    cs[v1::store::ChangeSet::kTouched] = {1};
    cs[v1::store::ChangeSet::kDeleted] = {UINT64_MAX - 1};
    cs[v1::store::ChangeSet::kPairInserted] = {(uint64_t{4} << 32) | 9, (uint64_t{2} << 32) | 0xFFFFFFF0u};
    cs[v1::store::ChangeSet::kPairUpdated] = {40, 2};
    cs.extension = v1::store::ChangeSet::Extension{{8}, {2, 41}};
    v1::store::Bytes bytes;
    v1::store::serialize_change_set(cs, wide, nullptr, bytes);
    auto got = decode_change_set(bytes, wide);
    ASSERT_TRUE(got) << wide;
    DecodedChangeSet want;
    want.containers_inserted = {3, 7};
    want.containers_changed = {1};
    want.containers_deleted = {UINT64_MAX - 1};
    want.containers_updated = {8};
    want.inserted = {(uint64_t{2} << 32) | 0xFFFFFFF0u, (uint64_t{4} << 32) | 9};
    want.updated = {2, 40, 41};
    EXPECT_EQ(*got, want) << wide;
  }
}

TEST(VanishedDecode, PairsFixedVectors) {
  using Pairs = std::vector<VanishedPair>;
  struct Case {
    std::string bytes;
    std::optional<Pairs> want;
    std::size_t unread = 0;
  };
  const std::vector<Case> cases{
      {"", Pairs{}},
      {"05 02 01 01 02 00", Pairs{{5, 1}, {5, 2}}},
      {"05 02 01 01 02 00 01 01 04", Pairs{{5, 1}, {5, 2}, {8, 4}}},
      {"05 02 01 01 02", std::nullopt},
      {"05 02 01", std::nullopt},
      // A group's first number cut short by the end of the value, or longer
      // than ten bytes, ends the value: the pairs before it stay and the
      // bytes left over are counted.
      {"05 02 01 01 82", Pairs{{5, 1}, {5, 2}}, 1},
      {"82", Pairs{}, 1},
      {"05 01 01 FF FF FF", Pairs{{5, 1}}, 3},
      {"05 01 01 FF FF FF FF FF FF FF FF FF FF 01", Pairs{{5, 1}}, 11},
      // A whole first number whose tenth byte is above 1 is malformed.
      {"FF FF FF FF FF FF FF FF FF 02 00", std::nullopt},
  };
  for (const Case& c : cases) {
    std::size_t unread = 99;
    EXPECT_EQ(decode_vanished_pairs(hex(c.bytes), &unread), c.want) << c.bytes;
    if (c.want) {
      EXPECT_EQ(unread, c.unread) << c.bytes;
    }
  }
}

TEST(VanishedDecode, StringsFixedVectors) {
  using Strings = std::vector<std::string>;
  struct Case {
    std::string bytes;
    std::optional<Strings> want;
  };
  const std::vector<Case> cases{
      {"", Strings{}},
      {"03 61 2F 62 02 01 63", Strings{"a/b", "a/c"}},
      {"03 61 2F 62 04 01 63", std::nullopt},
      {"02 C3 A9 01 01 41", std::nullopt},  // prefix inside a character
      {"02 C3 A9 02 01 41", Strings{"\xC3\xA9", "\xC3\xA9" "A"}},
      {"01 FF", std::nullopt},
      {"03 61 2F", std::nullopt},
      {"03 61 2F 62 02", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_vanished_strings(hex(c.bytes)), c.want) << c.bytes;
}

// A value of at most 64 KB whose names repeat the whole previous name (a
// long first name, then prefix = its length and no new bytes, three bytes a
// name): it would decode to about 250 MB.
std::vector<uint8_t> expanding_names_value() {
  constexpr std::size_t kFirst = 16000;
  std::vector<uint8_t> v;
  platform::codec::put_leb128(v, kFirst);
  v.insert(v.end(), kFirst, 'a');
  while (v.size() + 3 <= 64 * 1024) {
    platform::codec::put_leb128(v, kFirst);
    v.push_back(0);
  }
  return v;
}

TEST(VanishedDecode, NamesAreBoundedInTheirDecodedSize) {
  // Right at the bound decodes; one byte more does not.
  for (std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
    constexpr std::size_t kName = 1 << 20;
    std::vector<uint8_t> v;
    platform::codec::put_leb128(v, kName);
    v.insert(v.end(), kName, 'b');
    for (int i = 1; i < 16; ++i) {
      platform::codec::put_leb128(v, kName);
      platform::codec::put_leb128(v, i == 15 ? extra : 0);
      if (i == 15) v.insert(v.end(), extra, 'c');
    }
    auto got = decode_vanished_strings(v);
    EXPECT_EQ(got.has_value(), extra == 0) << extra;
    if (got) {
      EXPECT_EQ(got->size(), 16u);
    }
  }
}

// The refusal comes before the memory is taken: the expanding value is
// decoded in a child process whose peak resident size must stay under
// 100 MB above what it held before.
TEST(VanishedDecodeDeathTest, AnExpandingValueIsRefusedWithoutTakingItsMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto value = expanding_names_value();
  ASSERT_LE(value.size(), 64u * 1024);
  EXPECT_EXIT(
      {
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const bool refused = !decode_vanished_strings(value).has_value();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const long grown_kb = after.ru_maxrss - before.ru_maxrss;
        std::fprintf(stderr, "refused %d, grown %ld KB\n", refused ? 1 : 0, grown_kb);
        std::_Exit(refused && grown_kb < 100 * 1024 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "refused 1");
}

TEST(VanishedDecode, RoundTripsTheStoreNamedListWriter) {
  const std::vector<v1::store::NamedItem> names{v1::store::Bytes{'a', '/', 'b'}, std::monostate{},
                                                v1::store::Bytes{'a', '/', 0xC3, 0xA9},
                                                v1::store::Bytes{'a', '/', 0xC3, 0xA8}};
  EXPECT_EQ(decode_vanished_strings(v1::store::serialize_named_list(names, true)),
            (std::vector<std::string>{"a/b", "a/\xC3\xA9", "a/\xC3\xA8"}));
  const std::vector<v1::store::NamedItem> ids{uint64_t{(uint64_t{5} << 32) | 2}, uint64_t{(uint64_t{5} << 32) | 1},
                                              uint64_t{(uint64_t{9} << 32) | 300}};
  EXPECT_EQ(decode_vanished_pairs(v1::store::serialize_named_list(ids, false)),
            (std::vector<VanishedPair>{{5, 1}, {5, 2}, {9, 300}}));
}

}  // namespace
}  // namespace source_v1
