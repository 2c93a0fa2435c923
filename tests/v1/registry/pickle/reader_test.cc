#include "v1/registry/pickle/reader.h"

#include <gtest/gtest.h>

#include "platform/compress/lz4.h"
#include "support/hex.h"
#include "v1/registry/pickle/writer.h"

namespace v1::registry::pickle {
namespace {

using Bytes = std::vector<std::uint8_t>;
using support::concat;
using support::hex;

// A two-field structure read the way a decoder reads one: a boolean in flag
// bit 0 (default false) and a number (default 10).
struct Pair {
  bool flag = false;
  std::uint64_t number = 10;
};

std::optional<Pair> read_pair(Reader& r) {
  auto body = r.enter_body();
  if (!body) return std::nullopt;
  Pair out;
  if (body->has_field(0)) out.flag = body->flag(0);
  if (body->has_field(1)) {
    auto n = r.read_varint();
    if (!n) return std::nullopt;
    out.number = *n;
  }
  r.leave_body(*body);
  return out;
}

std::optional<Pair> decode_pair(const Bytes& stored) {
  auto r = open(stored);
  if (!r || r->format() != 0) return std::nullopt;
  return read_pair(*r);
}

TEST(PickleReader, ReadsBodiesWithDefaultsAndAnyLengthForm) {
  struct Case {
    const char* what;
    Bytes stored;
    bool flag;
    std::uint64_t number;
  } cases[] = {
      {"two-byte length", hex("00 12 00 05 03 01 15"), true, 10},
      {"one-byte length", hex("00 09 05 03 01 15"), true, 10},
      {"no fields, no flags", hex("00 0A 00 01 01"), false, 10},
      {"flag bit beyond the bit count", hex("00 0E 00 05 01 2B"), false, 21},
      {"trailing bytes ignored", hex("00 12 00 05 03 01 15 FF FF"), true, 10},
  };
  for (const auto& c : cases) {
    auto p = decode_pair(c.stored);
    ASSERT_TRUE(p) << c.what;
    EXPECT_EQ(p->flag, c.flag) << c.what;
    EXPECT_EQ(p->number, c.number) << c.what;
  }
}

TEST(PickleReader, RefusesDamagedValues) {
  struct Case {
    const char* what;
    Bytes stored;
  } cases[] = {
      {"empty value", {}},
      {"empty body", hex("00 02 00")},
      {"body past the payload", hex("00 16 00 05 03 01 15")},
      {"counts missing", hex("00 06 00 05")},
      {"flag bytes missing", hex("00 0A 00 05 13")},
      {"field past the body end", hex("00 0E 00 05 01 02 15")},
      {"format 1", hex("01 12 00 05 03 01 15")},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode_pair(c.stored)) << c.what;
  auto r = open(hex("81 12 00"));
  ASSERT_FALSE(r);
  auto plain = open(hex("01 12 00"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->format(), 1);
}

TEST(PickleReader, ExtraStoredFieldsAreSkipped) {
  // Four fields stored (a flag, the number, a string, another number); the
  // reader knows two and goes on right after the body.
  Bytes stored = concat(hex("00 26 00 09 03 01 15 07 61 62 63 FF"), hex("05"));
  auto r = open(stored);
  ASSERT_TRUE(r);
  auto p = read_pair(*r);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->number, 10u);
  EXPECT_EQ(r->read_varint(), 2u);
}

TEST(PickleReader, VarintsStopAtTheBodyEnd) {
  // The body holds one byte; the varint 02 02 reaches past it although the
  // payload goes on.
  Reader r(hex("06 00 02 02"), 0);
  auto body = r.enter_body();
  ASSERT_FALSE(body);  // no room for the counts
  Reader r2(hex("0E 00 03 01 02 02"), 0);
  auto b2 = r2.enter_body();
  ASSERT_TRUE(b2);
  EXPECT_EQ(b2->field_count, 1u);
  // The body is 3 bytes long: 03 01 02; the second 02 lies outside.
  EXPECT_FALSE(r2.read_varint());
  Reader r3(hex("00 01 02 03 04 05 06 07"), 0);
  EXPECT_FALSE(r3.read_varint());  // the 9-byte form needs 9 bytes
}

TEST(PickleReader, ManyFlagBitsTakeAsManyBytes) {
  Reader r(hex("12 00 03 13 00 01"), 0);  // 1 field, 9 bits, 2 flag bytes
  auto body = r.enter_body();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->bit_count, 9u);
  EXPECT_TRUE(body->flag(8));
  EXPECT_FALSE(body->flag(0));
  EXPECT_EQ(r.position(), r.end());
}

TEST(PickleReader, Strings) {
  EXPECT_EQ(Reader(hex("07 61 62 63"), 0).read_string(), "abc");
  EXPECT_FALSE(Reader(hex("07 61 62"), 0).read_string());
  EXPECT_FALSE(Reader(hex("05 C3 28"), 0).read_string());     // not UTF-8
  EXPECT_FALSE(Reader(hex("07 ED A0 80"), 0).read_string());  // a surrogate
  EXPECT_EQ(Reader(hex("05 C3 A9"), 0).read_string(), "\xC3\xA9");
  EXPECT_EQ(Reader(hex("0A 00 01 01"), 0).read_string_struct(), "");  // no field stored
  EXPECT_EQ(Reader(hex("1A 00 03 01 07 61 62 63"), 0).read_string_struct(), "abc");
}

TEST(PickleReader, ListsReserveNoMoreThanTheBytesLeft) {
  // A count of 2^40 with a few bytes left fails once the elements run out.
  Writer w;
  write_varint(std::uint64_t{1} << 40, w);
  for (int i = 0; i < 10; ++i) w.put_u8(0x01);
  Bytes b = w.take();
  EXPECT_FALSE(Reader(b, 0).read_u64_list());
  EXPECT_FALSE(Reader(b, 0).read_string_list());
  auto pairs = Reader(hex("03 03 61 05 62 63"), 0).read_string_pairs();
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->at(0), (std::pair<std::string, std::string>("a", "bc")));
}

TEST(PickleReader, Durations) {
  EXPECT_EQ(Reader(hex("72 17"), 0).read_duration(), (types::Duration{1, 500000000}));
  EXPECT_EQ(Reader(hex("03"), 0).read_duration(), (types::Duration{0, 1000000}));
}

TEST(PickleReader, IndexesAndAddresses) {
  EXPECT_EQ(Reader(hex("06 00"), 0).read_index(3), 1);  // two-byte form
  EXPECT_FALSE(Reader(hex("07"), 0).read_index(3));
  EXPECT_EQ(Reader(hex("07"), 0).read_index(4), 3);
  Writer w;
  write_varint(65536, w);
  EXPECT_FALSE(Reader(w.bytes(), 0).read_index(100000));
  EXPECT_FALSE(Reader(hex("05 01 02 03 04"), 0).read_ip_addr());
  auto v6 = Reader(concat(hex("06"), Bytes(16, 0xAB)), 0).read_ip_addr();
  ASSERT_TRUE(v6);
  EXPECT_TRUE(v6->v6);
  auto mask = Reader(hex("04 0A 00 00 00 FF FF 00 00"), 0).read_ip_mask();
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->mask[1], 0xFF);
  EXPECT_EQ(mask->mask[2], 0x00);
  EXPECT_EQ(Reader(hex("04 7F 00 00 01 EE 06"), 0).read_socket_addr()->port, 443);
}

TEST(PickleOpen, CompressedValues) {
  const Bytes payload = hex("12 00 05 03 01 15");
  const Bytes block = platform::compress::lz4_compress_block(payload);
  auto with_length = [&](std::uint32_t n) {
    Bytes v{0x80, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0};
    return concat(v, block);
  };
  auto exact = decode_pair(with_length(6));
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->flag);
  // Declared longer than the block gives: read from what it gave.
  auto r = open(with_length(100));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->size(), 6u);
  // Declared shorter than the block gives: refused.
  EXPECT_FALSE(open(with_length(5)));
  EXPECT_FALSE(open(with_length(0)));
  EXPECT_FALSE(open(hex("80 06 00 00 00")));  // no block
  EXPECT_FALSE(open(hex("80 06 00 00")));
  EXPECT_FALSE(open(hex("80 06 00 00 00 FF")));  // malformed block
}

TEST(PickleRead, SliceVarint) {
  Bytes b = hex("02 02 03");
  std::span<const std::uint8_t> s(b);
  EXPECT_EQ(read_varint(s), 128u);
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(read_varint(s), 1u);
  EXPECT_FALSE(read_varint(s));
}

}  // namespace
}  // namespace v1::registry::pickle

namespace v1::registry::pickle {
namespace {

// A nested value: a body holding a flag, a string list, an inner two-field
// body and a duration.
Bytes nested_value() {
  Writer w = Writer::for_value();
  auto outer = open_body(w, 4, 1);
  set_flag(w, outer, 0);
  std::vector<std::string> list{"alpha", "beta"};
  write_string_list(list, w);
  auto inner = open_body(w, 2, 1);
  write_varint(300, w);
  close_body(w, inner);
  write_duration({2, 0}, w);
  close_body(w, outer);
  return w.take();
}

bool decode_nested(const Bytes& stored) {
  auto r = open(stored);
  if (!r) return false;
  auto outer = r->enter_body();
  if (!outer || !r->read_string_list()) return false;
  auto inner = r->enter_body();
  if (!inner || !r->read_varint()) return false;
  r->leave_body(*inner);
  if (!r->read_duration()) return false;
  r->leave_body(*outer);
  return true;
}

TEST(PickleReader, EveryTruncatedPrefixFails) {
  const Bytes full = nested_value();
  ASSERT_TRUE(decode_nested(full));
  for (std::size_t n = 0; n < full.size(); ++n)
    EXPECT_FALSE(decode_nested(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
}

}  // namespace
}  // namespace v1::registry::pickle
