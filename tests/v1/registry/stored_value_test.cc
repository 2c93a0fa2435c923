// Boundaries of the stored form at the object level: the two-byte body
// length up to 16383, the longer form from 16384, and compression offered
// from 8194 bytes on.
#include <gtest/gtest.h>

#include "v1/registry/object.h"
#include "v1/registry/schema/acme_provider.h"

namespace v1::registry {
namespace {

using schema::AcmeProvider;

// Letters that LZ4 cannot shorten.
std::string incompressible(std::size_t n) {
  std::string s(n, 'a');
  std::uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>('a' + (x >> 16) % 26);
  }
  return s;
}

// The encoded provider whose body length (bytes after the length field)
// is `body`, found by sizing the description.
std::vector<std::uint8_t> with_body_length(std::size_t body, std::string fill(std::size_t)) {
  AcmeProvider p;
  const std::size_t base = Object::from(p).encode().size() - 3;  // empty description: one length byte
  p.description = fill(body - base - 1);                          // its length now takes two bytes
  return Object::from(p).encode();
}

TEST(StoredValueTest, BodyLengthKeepsTwoBytesUpTo16383) {
  const auto bytes = with_body_length(16383, incompressible);
  ASSERT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes.size(), 16383u + 3);
  auto back = pickle::decode_object(ObjectType(AcmeProvider::kKind), bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->encode(), bytes);
}

TEST(StoredValueTest, BodyLengthOf16384TakesTheThreeByteForm) {
  const auto bytes = with_body_length(16384, incompressible);
  ASSERT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x04);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x02);
  EXPECT_EQ(bytes.size(), 16384u + 4);
  auto back = pickle::decode_object(ObjectType(AcmeProvider::kKind), bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->encode(), bytes);
}

TEST(StoredValueTest, CompressionIsOfferedFrom8194Bytes) {
  auto repeated = [](std::size_t n) { return std::string(n, 'a'); };
  const auto plain = with_body_length(8193 - 3, repeated);
  EXPECT_EQ(plain.size(), 8193u);
  EXPECT_EQ(plain[0], 0x00);
  const auto compressed = with_body_length(8194 - 3, repeated);
  EXPECT_EQ(compressed[0], 0x80);
  EXPECT_LT(compressed.size(), 8194u);
  auto back = pickle::decode_object(ObjectType(AcmeProvider::kKind), compressed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->encode() == compressed);
}

}  // namespace
}  // namespace v1::registry
