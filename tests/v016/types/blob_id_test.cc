#include "v016/types/blob_id.h"

#include <gtest/gtest.h>

#include "generic/codec/base32_custom.h"

namespace v016::types {
namespace {

std::array<uint8_t, 32> counting_hash() {
  std::array<uint8_t, 32> h;
  for (size_t i = 0; i < 32; ++i) h[i] = static_cast<uint8_t>(i);
  return h;
}

constexpr std::string_view kDocumentText = "caaacaqdaqcqmbyibefawdanbyhraeiscmkbkfqxdamrugy2dupb1aicam";
constexpr std::string_view kAccountText = "eaaacaqdaqcqmbyibefawdanbyhraeiscmkbkfqxdamrugy2dupb1bya";

TEST(V016BlobId, DocumentClassVector) {
  BlobId id;
  id.hash = counting_hash();
  id.blob_class = BlobClass::document(1, 2, 3);
  EXPECT_EQ(id.to_base32(), kDocumentText);
  EXPECT_EQ(BlobId::from_base32(kDocumentText), id);
}

TEST(V016BlobId, AccountClassVector) {
  BlobId id;
  id.hash = counting_hash();
  id.blob_class = BlobClass::account(7, 0);
  EXPECT_EQ(id.to_base32(), kAccountText);
  EXPECT_EQ(BlobId::from_base32(kAccountText), id);
}

TEST(V016BlobId, SectionAndLargeNumbersRoundTrip) {
  BlobId id;
  id.hash.fill(0xAB);
  id.blob_class = BlobClass::account(UINT32_MAX, UINT64_MAX);
  id.section = BlobSection{UINT64_MAX, 12345, 14};
  EXPECT_EQ(BlobId::from_base32(id.to_base32()), id);
  id.blob_class = BlobClass::document(0, 255, UINT32_MAX);
  id.section = BlobSection{0, 0, 0};
  EXPECT_EQ(BlobId::from_base32(id.to_base32()), id);
}

TEST(V016BlobId, DefaultValue) {
  BlobId id;
  EXPECT_EQ(id.hash, (std::array<uint8_t, 32>{}));
  EXPECT_EQ(id.blob_class, BlobClass::account(UINT32_MAX, UINT64_MAX));
  EXPECT_FALSE(id.section);
}

TEST(V016BlobId, Refusals) {
  // Every text that stops within the hash fails.
  for (size_t n = 0; n < 54; ++n) EXPECT_FALSE(BlobId::from_base32(kDocumentText.substr(0, n))) << n;
  // An invalid character where a byte starts ends the stream early.
  std::string broken(kDocumentText);
  broken[20] = 'A';
  EXPECT_FALSE(BlobId::from_base32(broken));
  // Characters after the record are ignored.
  EXPECT_TRUE(BlobId::from_base32(std::string(kDocumentText) + "zzzz!!"));
}

TEST(V016BlobId, FlagsWithoutClassBitsReadAsAccount) {
  // The account text with flags 0x20 replaced by 0x00: "e" -> "a".
  std::string text(kAccountText);
  text[0] = 'a';
  auto id = BlobId::from_base32(text);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->blob_class, BlobClass::account(7, 0));
}

TEST(V016BlobId, OverlongNumbersFail) {
  // flags 0x20, hash, then an account id whose fifth byte still has bit 7 set.
  std::vector<uint8_t> record(33, 0);
  record[0] = 0x20;
  for (int i = 0; i < 5; ++i) record.push_back(0x80);
  record.push_back(0);
  generic::codec::base32_custom::Base32Writer w;
  w.write(record);
  EXPECT_FALSE(BlobId::from_base32(std::move(w).finish()));
}

}  // namespace
}  // namespace v016::types
