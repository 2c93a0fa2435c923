#include "v1/registry/pickle/writer.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/registry/pickle/reader.h"

namespace v1::registry::pickle {
namespace {

using Bytes = std::vector<std::uint8_t>;
using support::hex;

template <class F>
Bytes written(F f) {
  Writer w;
  f(w);
  return w.take();
}

// A structure of two fields: a boolean and a number (maxShares-like).
Bytes two_field_value(bool flag, std::uint64_t number) {
  Writer w = Writer::for_value();
  auto body = open_body(w, 2, 1);
  if (flag) set_flag(w, body, 0);
  write_varint(number, w);
  close_body(w, body);
  return w.take();
}

TEST(PickleWriter, SmallBodyKeepsTheTwoByteLength) {
  EXPECT_EQ(two_field_value(true, 10), hex("00 12 00 05 03 01 15"));
  Writer w = Writer::for_value();
  auto body = open_body(w, 4, 1);
  close_body(w, body);
  EXPECT_EQ(w.take(), hex("00 0E 00 09 03 00"));
}

TEST(PickleWriter, UnionVariantWithoutFieldsIsItsIndexAlone) {
  Writer w = Writer::for_value();
  write_varint(1, w);
  EXPECT_EQ(w.take(), hex("00 03"));
}

TEST(PickleWriter, FieldForms) {
  struct Case {
    const char* what;
    Bytes got;
    Bytes want;
  } cases[] = {
      {"duration 1.5 s", written([](Writer& w) { write_duration({1, 500000000}, w); }), hex("72 17")},
      {"duration 999 us", written([](Writer& w) { write_duration({0, 999000}, w); }), hex("01")},
      {"duration 1.5 ms", written([](Writer& w) { write_duration({0, 1500000}, w); }), hex("03")},
      {"empty pairs", written([](Writer& w) { write_string_pairs({}, w); }), hex("01")},
      {"pairs", written([](Writer& w) {
         std::vector<std::pair<std::string, std::string>> p{{"a", "bc"}};
         write_string_pairs(p, w);
       }),
       hex("03 03 61 05 62 63")},
      {"empty string struct", written([](Writer& w) { write_string_struct("", w); }), hex("0E 00 03 01 01")},
      {"string struct abc", written([](Writer& w) { write_string_struct("abc", w); }),
       hex("1A 00 03 01 07 61 62 63")},
      {"i64 -1", written([](Writer& w) { write_i64(-1, w); }), hex("03")},
      {"i64 1", written([](Writer& w) { write_i64(1, w); }), hex("05")},
      {"u64 le", written([](Writer& w) { write_u64_le(0x0102030405060708ULL, w); }),
       hex("08 07 06 05 04 03 02 01")},
      {"datetime", written([](Writer& w) { write_datetime(1700000000, w); }), hex("00 F1 53 65 00 00 00 00")},
      {"f64 1.0", written([](Writer& w) { write_f64(1.0, w); }), hex("00 00 00 00 00 00 F0 3F")},
      {"string list", written([](Writer& w) {
         std::vector<std::string> l{"x", ""};
         write_string_list(l, w);
       }),
       hex("05 03 78 01")},
      {"u64 list", written([](Writer& w) {
         std::vector<std::uint64_t> l{0, 128};
         write_u64_list(l, w);
       }),
       hex("05 01 02 02")},
      {"ipv4", written([](Writer& w) { write_ip_addr({false, {192, 168, 0, 1}}, w); }), hex("04 C0 A8 00 01")},
      {"ipv4 network", written([](Writer& w) {
         write_ip_mask({{false, {10, 0, 0, 0}}, {255, 255, 0, 0}}, w);
       }),
       hex("04 0A 00 00 00 FF FF 00 00")},
      {"socket", written([](Writer& w) { write_socket_addr({{false, {127, 0, 0, 1}}, 443}, w); }),
       hex("04 7F 00 00 01 EE 06")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(PickleWriter, FlagBitsFillBytesLowBitFirst) {
  Writer w;
  auto body = open_body(w, 14, 9);
  set_flag(w, body, 0);
  set_flag(w, body, 8);
  close_body(w, body);
  EXPECT_EQ(w.take(), hex("12 00 1D 13 01 01"));
}

TEST(PickleWriter, BodyLengthBoundary) {
  // A one-string body: 2 count bytes, then the string's length and bytes.
  auto body_of = [](std::size_t after_placeholder) {
    // 2 count bytes + 2 length bytes (the text is long) + text.
    Writer w;
    auto mark = open_body(w, 1, 0);
    write_string(std::string(after_placeholder - 4, 'a'), w);
    close_body(w, mark);
    return w.take();
  };
  Bytes at_limit = body_of(16383);
  EXPECT_EQ(at_limit.size(), 16385u);
  EXPECT_EQ(at_limit[0], 0xFE);
  EXPECT_EQ(at_limit[1], 0xFF);
  Bytes above = body_of(16384);
  ASSERT_EQ(above.size(), 16387u);
  EXPECT_EQ(Bytes(above.begin(), above.begin() + 5), hex("04 00 02 03 01"));
  for (const auto& b : {at_limit, above}) {
    Reader r(b, 0);
    auto body = r.enter_body();
    ASSERT_TRUE(body);
    auto s = r.read_string();
    ASSERT_TRUE(s);
    r.leave_body(*body);
    EXPECT_EQ(r.position(), b.size());
  }
}

TEST(PickleWriter, PatchLengthMovesTheRestOfTheBuffer) {
  Bytes buf = hex("AA 00 00 09 03 01 15 BB");
  patch_length(buf, 1, 5);
  EXPECT_EQ(buf, hex("AA 0B 09 03 01 15 BB"));
  Bytes longer = hex("00 00 11 22");
  patch_length(longer, 0, 16384);
  EXPECT_EQ(longer, hex("04 00 02 11 22"));
  // A one-byte length reads back as the same body.
  Bytes value = two_field_value(true, 10);
  patch_length(value, 1, 4);
  EXPECT_EQ(value, hex("00 09 05 03 01 15"));
}

TEST(PickleCompress, ThresholdIsEightThousandOneHundredNinetyFourBytes) {
  Bytes below(8193, 0);
  EXPECT_EQ(compress(below), below);
  Bytes at(8194, 0);
  Bytes stored = compress(at);
  ASSERT_LT(stored.size(), at.size());
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 5), hex("80 01 20 00 00"));  // 8193 payload bytes
  auto r = open(stored);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 8193u);
  EXPECT_EQ(r->format(), 0);
}

TEST(PickleCompress, IncompressiblePayloadStaysPlain) {
  Bytes noise(10000);
  std::uint64_t x = 88172645463325252ULL;
  for (auto& b : noise) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b = static_cast<std::uint8_t>(x);
  }
  noise[0] = 0;
  EXPECT_EQ(compress(noise), noise);
}

TEST(PickleCompress, BlockMustBeShorterThanThePayload) {
  EXPECT_TRUE(keep_compressed(10000, 9999));
  EXPECT_FALSE(keep_compressed(10000, 10000));
  EXPECT_FALSE(keep_compressed(10000, 10001));
}

}  // namespace
}  // namespace v1::registry::pickle
