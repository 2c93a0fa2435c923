// Fixed bytes of the archived message metadata and its packing.
#include "v016/email/message/metadata/message_metadata.h"

#include <gtest/gtest.h>

#include "support/hex.h"
#include "v016/store/archive.h"

namespace v016::email::message::metadata {
namespace {

using support::hex;
using v016::store::Bytes;

Bytes metadata_payload(const MessageMetadata& m) {
  auto stored = m.archive(0xA0);
  EXPECT_TRUE(stored.has_value());
  if (!stored) return {};
  EXPECT_EQ(stored->back(), 0xA0);
  return Bytes(stored->begin(), stored->end() - 5);
}

Bytes metadata_slice(const Bytes& b, std::size_t at, std::size_t n) {
  EXPECT_LE(at + n, b.size());
  if (at + n > b.size()) return {};
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

TEST(MessageMetadataArchive, OnePartWithoutHeaders) {
  MessageMetadata m;
  m.contents.resize(1);
  m.contents[0].parts.resize(1);
  m.contents[0].parts[0].kind = MetadataPartKind::Binary;
  m.contents[0].parts[0].size_word = 5;
  m.contents[0].parts[0].offset_end = 9;
  m.received_at = (uint64_t{1} << 63) | 1700000000;
  m.blob_hash.fill(0xEE);
  m.body_offset = 4;
  const Bytes p = metadata_payload(m);
  ASSERT_EQ(p.size(), 144u);
  EXPECT_EQ(metadata_slice(p, 0, 36), hex("00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00"
                                          "05 00 00 00 00 00 00 00 00 00 00 00 09 00 00 00"));
  EXPECT_EQ(metadata_slice(p, 36, 32), hex("DC FF FF FF 00 00 00 00 D4 FF FF FF 00 00 00 00"
                                           "CC FF FF FF 00 00 00 00 C4 FF FF FF 01 00 00 00"));
  EXPECT_EQ(metadata_slice(p, 68, 4), Bytes(4, 0)) << "padding before the root";
  EXPECT_EQ(metadata_slice(p, 72, 16), hex("DC FF FF FF 01 00 00 00 00 F1 53 65 00 00 00 80"));
  EXPECT_EQ(metadata_slice(p, 88, 32), Bytes(32, 0xEE));
  EXPECT_EQ(metadata_slice(p, 120, 24), hex("04 00 00 00 C8 FF FF FF 00 00 00 00 C0 FF FF FF 00 00 00 00"
                                            "00 00 00 00"));
}

TEST(MessageMetadataArchive, HeaderNamesAndValues) {
  MessageMetadata m;
  m.contents.resize(1);
  auto& part = m.contents[0].parts.emplace_back();
  part.headers.push_back({0, "X-Custom", std::monostate{}, 0, 10, 13});
  part.headers.push_back({5, "", MetadataDateTime{2024, 3, 5, 10, 20, 30, -5, 0}, 14, 6, 40});
  part.headers.push_back({1, "", std::string("Hi"), 55, 9, 12});
  part.headers.push_back({2, "", std::vector<MetadataAddress>{{std::nullopt, std::string("a@b")}}, 68, 6, 70000 - 65536});
  const Bytes p = metadata_payload(m);
  // "X-Custom" at 0, "Hi" at 8, "a@b" at 10, padding, the address at 16,
  // the four headers at 40.
  EXPECT_EQ(metadata_slice(p, 0, 13), support::text_bytes("X-CustomHia@b"));
  EXPECT_EQ(metadata_slice(p, 16, 24), hex("00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 EA FF FF FF 03 00 00 00"));
  const std::size_t h = 40;
  EXPECT_EQ(metadata_slice(p, h, 52), hex("00 00 00 00 D4 FF FF FF 08 00 00 00  06 00 00 00 00 00 00 00 00 00 00 00"
                                          "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 0A 00 0D 00"));
  EXPECT_EQ(metadata_slice(p, h + 52, 52), hex("05 00 00 00 00 00 00 00 00 00 00 00  04 00 E8 07 03 05 0A 14 1E FB 00 00"
                                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  0E 00 00 00 06 00 28 00"));
  EXPECT_EQ(metadata_slice(p, h + 104 + 12, 12), hex("02 00 00 00 68 FF FF FF 02 00 00 00"));
  EXPECT_EQ(metadata_slice(p, h + 156 + 12, 12), hex("00 00 00 00 3C FF FF FF 01 00 00 00"));
  EXPECT_EQ(metadata_slice(p, h + 156 + 48, 4), hex("06 00 70 11"));
}

TEST(MessageMetadataArchive, OptionalTextsAndMultipartChildren) {
  MessageMetadata m;
  m.contents.resize(1);
  auto& part = m.contents[0].parts.emplace_back();
  part.kind = MetadataPartKind::Multipart;
  part.children = {1, 2};
  part.headers.push_back({22, "", MetadataContentType{"text", std::string(), {{"charset", "utf-8"}}}, 0, 0, 0});
  const Bytes p = metadata_payload(m);
  // "text" 0, "" 4, "charset" 4, "utf-8" 11, padding, attribute at 16,
  // header at 32, children at 84, part at 88.
  const std::size_t v = 32 + 12;
  EXPECT_EQ(metadata_slice(p, v, 32), hex("05 00 00 00 D0 FF FF FF 04 00 00 00  01 00 00 00 C8 FF FF FF 00 00 00 00"
                                          "CC FF FF FF 01 00 00 00"));
  EXPECT_EQ(metadata_slice(p, 84, 4), hex("01 00 02 00"));
  EXPECT_EQ(metadata_slice(p, 88 + 12, 8), hex("F0 FF FF FF 02 00 00 00"));
}

TEST(MessageMetadataArchive, LargeArchivesAreCompressed) {
  MessageMetadata m;
  m.raw_headers.assign(8192 - 72, 'a');  // with the root: exactly 8192 bytes
  auto plain = m.archive(0xA0);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->size(), 8192u + 5);
  EXPECT_EQ(plain->back(), 0xA0);
  m.raw_headers.assign(8192 - 72 + 8, 'a');  // 8200: past the limit
  auto packed = m.archive(0xA0);
  ASSERT_TRUE(packed.has_value());
  EXPECT_LT(packed->size(), 8200u);
  EXPECT_EQ(packed->back(), 0xB0);
  auto back = v016::store::Archive::unpack(*packed);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->payload.size(), 8200u);
}

}  // namespace
}  // namespace v016::email::message::metadata
