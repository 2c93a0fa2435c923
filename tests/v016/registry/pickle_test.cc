#include "v016/registry/pickle.h"

#include <gtest/gtest.h>

#include <random>

#include "support/hex.h"

namespace v016::registry::pickle {
namespace {

using support::hex;
using Bytes = std::vector<std::uint8_t>;

TEST(PickleOpenTest, RefusesBrokenEnvelopes) {
  EXPECT_FALSE(open(Bytes{}));
  EXPECT_FALSE(open(hex("80 00 00 00")));
  EXPECT_FALSE(open(hex("81 05 00 00 00")));
  // A literal-only block of 3 bytes under a declared length of 2 would
  // write past the declared length.
  EXPECT_FALSE(open(hex("81 02 00 00 00 30 61 62 63")));
}

TEST(PickleOpenTest, PlainAndCompressedValues) {
  auto r = open(hex("07 01 02"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->revision(), 7);
  EXPECT_EQ(r->remaining(), 2u);
  // A small record that another writer stored compressed; the block may
  // produce fewer bytes than declared.
  auto c = open(hex("81 0A 00 00 00 30 61 62 63"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->revision(), 1);
  EXPECT_EQ(c->read_u8(), 'a');
  EXPECT_EQ(c->remaining(), 2u);
}

TEST(PickleCompressTest, ThresholdAndShrinkRule) {
  Bytes exact(8193, 0);
  exact[0] = 1;
  EXPECT_EQ(compress(exact), exact);

  Bytes zeros(8194, 0);
  zeros[0] = 1;
  auto packed = compress(zeros);
  ASSERT_LT(packed.size(), zeros.size());
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 5), hex("81 01 20 00 00"));
  auto r = open(packed);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->revision(), 1);
  EXPECT_EQ(r->remaining(), 8193u);

  std::mt19937 rng(7);
  Bytes noise(9001);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  noise[0] = 3;
  EXPECT_EQ(compress(noise), noise);
}

TEST(PickleReaderTest, Primitives) {
  {
    Reader r(hex("80 00"), 0);
    EXPECT_EQ(r.read_varint(), 0u);
  }
  {
    Reader r(hex("80 80"), 0);
    EXPECT_FALSE(r.read_varint());
    EXPECT_EQ(r.position(), 0u);
  }
  {
    Reader r(hex("00 03 61 62 63"), 0);
    EXPECT_EQ(r.read_string(), "");
    EXPECT_EQ(r.read_string(), "abc");
  }
  EXPECT_FALSE(Reader(hex("05 61 62"), 0).read_string());
  EXPECT_FALSE(Reader(hex("01 FF"), 0).read_string());
  {
    Reader r(hex("00 01 02 61 62"), 0);
    auto absent = r.read_option_string();
    ASSERT_TRUE(absent);
    EXPECT_FALSE(*absent);
    auto present = r.read_option_string();
    ASSERT_TRUE(present && *present);
    EXPECT_EQ(**present, "ab");
  }
  EXPECT_FALSE(Reader(hex("02"), 0).read_option_string());
  EXPECT_FALSE(Reader(hex("81 00"), 0).read_option_u64());
  EXPECT_FALSE(Reader(Bytes{}, 0).read_option_duration());
  EXPECT_EQ(Reader(hex("00"), 0).read_binary_variant(), 0);
  EXPECT_EQ(Reader(hex("80 80 04"), 0).read_binary_variant(), 0);
  EXPECT_FALSE(Reader(hex("02"), 0).read_binary_variant());
  EXPECT_FALSE(Reader(hex("80 80 80"), 0).read_binary_variant());
  EXPECT_FALSE(Reader(hex("04 0A 00 00 00 FF 00 00"), 0).read_ip_mask());
  EXPECT_FALSE(Reader(hex("05 0A 00 00 00"), 0).read_ip_addr());
}

TEST(PickleReaderTest, StringPairs) {
  Writer w;
  write_string_pairs(std::vector<std::pair<std::string, std::string>>{{"a", "b"}, {"a", ""}}, w);
  EXPECT_EQ(w.bytes(), hex("02 01 61 01 62 01 61 00"));
  Reader r(w.bytes(), 0);
  auto pairs = r.read_string_pairs();
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->size(), 2u);
  EXPECT_FALSE(Reader(hex("01 01 61"), 0).read_string_pairs());
}

TEST(PickleReaderTest, ForgedCountIsCorruptWithoutReserving) {
  Reader r(hex("FF FF FF FF 0F 00 00"), 0);
  EXPECT_FALSE(r.read_string_list());
}

TEST(PickleWriterTest, Primitives) {
  Writer w;
  write_option_duration(types::Duration{1, 500000000}, w);
  write_option_duration(types::Duration{0, 999000}, w);
  write_option_u64(std::nullopt, w);
  write_datetime(1704103200, w);  // 2024-01-01T10:00:00Z
  types::IpAddrOrMask net;
  net.addr.bytes = {10, 0, 0, 0};
  net.mask = {0xFF, 0, 0, 0};
  write_ip_mask(net, w);
  EXPECT_EQ(w.bytes(), hex("01 DC 0B 01 00 00 00 00 00 00 65 92 8D 20 04 0A 00 00 00 FF 00 00 00"));
}

}  // namespace
}  // namespace v016::registry::pickle
