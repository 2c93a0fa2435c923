#include "v1/types/blob_id.h"

#include <gtest/gtest.h>

#include "generic/codec/base32_custom.h"

namespace v1::types {
namespace {

std::string text_of(const std::vector<uint8_t>& record) {
  generic::codec::base32_custom::Base32Writer w;
  w.write(record);
  return std::move(w).finish();
}

// flags, 32 hash bytes 0..31, then `rest`.
std::vector<uint8_t> record(uint8_t flags, std::vector<uint8_t> rest) {
  std::vector<uint8_t> r{flags};
  for (uint8_t i = 0; i < 32; ++i) r.push_back(i);
  r.insert(r.end(), rest.begin(), rest.end());
  return r;
}

BlobId sample() {
  BlobId id;
  for (uint8_t i = 0; i < 32; ++i) id.hash[i] = i;
  return id;
}

TEST(V1BlobId, FixedBytes) {
  // Class 1, account 1, collection 2, document 3, no section: the same record
  // as the version 0.16 document blob id.
  BlobId id = sample();
  id.account_id = 1;
  id.blob_class = {1, 0, 2, 3};
  EXPECT_EQ(id.to_base32(), "caaacaqdaqcqmbyibefawdanbyhraeiscmkbkfqxdamrugy2dupb1aicam");
  EXPECT_EQ(id.to_base32(), text_of(record(0x10, {1, 2, 3})));
  // Class 0 sets bit 5; class 2 sets bit 6; a section with further sections
  // sets the encoding nibble and bit 7.
  id.blob_class = {0, 300, 0, 0};
  EXPECT_EQ(id.to_base32(), text_of(record(0x20, {1, 0xAC, 0x02})));
  id.blob_class = {2, 0, 9, 1};
  id.section = BlobSection{4, 5, 6};
  id.further_sections = {{2, 7, 8}};
  EXPECT_EQ(id.to_base32(), text_of(record(0x40 | 0x80 | 5, {1, 9, 1, 5, 6, 1, 2, 7, 8})));
}

TEST(V1BlobId, RoundTrips) {
  BlobId id = sample();
  id.account_id = UINT32_MAX;
  id.blob_class = {0, UINT64_MAX, 0, 0};
  EXPECT_EQ(BlobId::from_base32(id.to_base32()), id);
  id.blob_class = {2, 0, 255, UINT32_MAX};
  id.section = BlobSection{0, UINT64_MAX, 0};
  for (uint8_t i = 0; i < 8; ++i) id.further_sections.push_back({static_cast<uint8_t>(1 + i % 2), i, UINT64_MAX});
  EXPECT_EQ(BlobId::from_base32(id.to_base32()), id);
  // Encoding 255 is written as nibble 15 and reads back as 14.
  id.section->encoding = 255;
  auto back = BlobId::from_base32(id.to_base32());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->section->encoding, 14);
  // A record beyond the writer's 242 bytes (only possible with more than 8
  // further sections) is written as the empty text.
  for (int i = 0; i < 8; ++i) id.further_sections.push_back({1, UINT64_MAX, UINT64_MAX});
  EXPECT_EQ(id.to_base32(), "");
}

TEST(V1BlobId, Refusals) {
  const std::string good = text_of(record(0x20, {1, 0}));
  ASSERT_TRUE(BlobId::from_base32(good));
  EXPECT_TRUE(BlobId::from_base32(good + "zz"));  // extra characters ignored
  EXPECT_FALSE(BlobId::from_base32("c"));         // no complete flags byte
  EXPECT_FALSE(BlobId::from_base32(good.substr(0, good.size() - 2)));
  std::string upper = good;
  upper[3] = static_cast<char>(std::toupper(upper[3]));
  EXPECT_FALSE(BlobId::from_base32(upper));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"bit 7 without a section", record(0x80 | 0x20, {1, 0})},
      {"count 0", record(0x80 | 0x21, {1, 0, 1, 1, 0})},
      {"count 9", record(0x80 | 0x21, {1, 0, 1, 1, 9, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0,
                                        1, 0, 0, 1, 0, 0})},
      {"kind 0", record(0x80 | 0x21, {1, 0, 1, 1, 1, 0, 0, 0})},
      {"kind 3", record(0x80 | 0x21, {1, 0, 1, 1, 1, 3, 0, 0})},
      {"account id of 2^32", record(0x20, {0x80, 0x80, 0x80, 0x80, 0x10, 0})},
      {"account id of six bytes", record(0x20, {0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0})},
      {"class number with a tenth byte of 2", record(0x20, {1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                                             0x80, 0x02})},
  };
  for (const Case& c : cases) EXPECT_FALSE(BlobId::from_base32(text_of(c.bytes))) << c.what;
  // A tenth byte of 1 is the top bit of 64.
  auto top = BlobId::from_base32(
      text_of(record(0x20, {1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->blob_class.number, 1ULL << 63);
}

TEST(V1BlobId, ClassBitsOnRead) {
  // Bit 5 is not tested: neither 0x10 nor 0x40 means class 0.
  auto id = BlobId::from_base32(text_of(record(0x00, {1, 7})));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->blob_class.kind, 0);
  EXPECT_EQ(id->blob_class.number, 7u);
  // 0x40 wins over 0x10.
  id = BlobId::from_base32(text_of(record(0x50, {1, 2, 3})));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->blob_class.kind, 2);
}

}  // namespace
}  // namespace v1::types
