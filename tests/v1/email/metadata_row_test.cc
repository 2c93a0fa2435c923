#include <gtest/gtest.h>

#include <string>

#include "platform/codec/fixed.h"
#include "support/hex.h"
#include "v1/email/metadata_archive.h"
#include "v1/email/metadata_row.h"
#include "v1/email/mime.h"
#include "v1/store/archive.h"
#include "v1/store/error_helpers.h"

namespace v1::email {
namespace {

using support::hex;
using v1::store::Bytes;
using v1::store::testing::event_name;
using v1::store::testing::text_of;

MessageMetadata::Built sample() {
  auto parsed = mime::parse_message(
      "Subject: Re: Hello\r\nFrom: A <a@x.org>\r\nMessage-ID: <m@x>\r\n"
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\n\r\nbody text\r\n--b\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n\r\n%PDF\r\n--b--\r\n");
  std::array<uint8_t, 32> hash{};
  hash[0] = 0xAB;
  return MessageMetadata::from_parsed(parsed, {}, hash);
}

// The sample with a header long and repetitive enough that its header block
// compresses without a dictionary.
MessageMetadata::Built compressible_sample() {
  auto parsed = mime::parse_message("Subject: Re: Hello\r\nX-Note: " + std::string(120, 'n') +
                                    "\r\nFrom: A <a@x.org>\r\n\r\nbody text\r\n");
  std::array<uint8_t, 32> hash{};
  hash[0] = 0xAB;
  return MessageMetadata::from_parsed(parsed, {}, hash);
}

TEST(MetadataArchive, FixedBytes) {
  MessageMetadata m;
  m.raw_header_size = 0x10;
  m.headers.push_back(MetadataHeader{1, 0, 8, 15});
  m.text = "Hello world";
  Bytes out;
  ASSERT_TRUE(archive_metadata(m, out));
  Bytes expected = hex(
      "01 00000000 08000000 0F000000"  // the header entry
      "48656C6C6F20776F726C64");        // the pool, out of line
  expected.insert(expected.end(), 32, 0);
  Bytes root = hex(
      "10000000 00000000FFFF"  // raw_header_size, preview absent
      "BEFFFFFF 00000000"      // messages at 0
      "B6FFFFFF 00000000"      // parts at 0
      "AEFFFFFF 01000000"      // headers at 0, one
      "B3FFFFFF 00000000"      // part ids at 13
      "ABFFFFFF 00000000"      // addresses at 13
      "A3FFFFFF 00000000"      // text refs at 13
      "9BFFFFFF 00000000"      // params at 13
      "8B000000 93FFFFFF");    // 11 bytes at 13
  expected.insert(expected.end(), root.begin(), root.end());
  EXPECT_EQ(out, expected);
  ArchivedMetadata view(out);
  EXPECT_EQ(view.header(0), m.headers[0]);
  EXPECT_EQ(view.text(), "Hello world");
  EXPECT_TRUE(ArchivedMetadata::validate(out));

  MessageMetadata small;
  small.text = "abc";
  Bytes inline_text;
  ASSERT_TRUE(archive_metadata(small, inline_text));
  ASSERT_EQ(inline_text.size(), kRootSize);
  EXPECT_EQ(Bytes(inline_text.end() - 8, inline_text.end()), hex("616263 FFFFFFFFFF"));
  EXPECT_EQ(ArchivedMetadata(inline_text).text(), "abc");
}

TEST(MetadataArchive, RoundTripsTheWholeModel) {
  auto built = sample();
  Bytes out;
  ASSERT_TRUE(archive_metadata(built.metadata, out));
  EXPECT_EQ(out.size(), archive_capacity(built.metadata, 0) - 10);  // 116 counts 10 spare bytes
  ASSERT_TRUE(ArchivedMetadata::validate(out));
  MessageMetadata back = ArchivedMetadata(out).to_native();
  Bytes again;
  ASSERT_TRUE(archive_metadata(back, again));
  EXPECT_EQ(again, out);
  EXPECT_EQ(back.text, built.metadata.text);
  EXPECT_EQ(back.headers, built.metadata.headers);
  EXPECT_EQ(back.messages.size(), 1u);
  EXPECT_EQ(back.text_of(back.messages[0].subject), "Re: Hello");
}

TEST(MetadataArchive, ValidationRefusesBrokenArchives) {
  auto built = sample();
  Bytes good;
  ASSERT_TRUE(archive_metadata(built.metadata, good));
  Bytes bad_date = good;
  bad_date[32] = 2;  // the date flag of the first message
  EXPECT_FALSE(ArchivedMetadata::validate(bad_date));
  MessageMetadata m;
  m.text = "bad \xFF utf-8";
  Bytes bad_text;
  ASSERT_TRUE(archive_metadata(m, bad_text));
  EXPECT_FALSE(ArchivedMetadata::validate(bad_text));
  Bytes overlap = good;
  overlap[good.size() - kRootSize + 50] += 1;  // parts slot now starts inside the messages
  EXPECT_FALSE(ArchivedMetadata::validate(overlap));
}

TEST(MetadataRow, WritesAndOpensAgain) {
  auto built = compressible_sample();
  auto row = write_metadata_row(built.metadata, built.tail);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->back(), 0x81);  // the header block compresses
  auto opened = MetadataRow::unarchive(*row);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->check(), MetadataRow::Check::CheckOnly);
  EXPECT_TRUE(opened->raw_headers_compressed());
  auto root = opened->check_archived();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->blob_hash()[0], 0xAB);
  auto raw = opened->raw_headers();
  ASSERT_TRUE(raw);
  const Bytes& owned = std::get<Bytes>(*raw);
  EXPECT_EQ(std::string(owned.begin(), owned.end()), built.tail);
}

TEST(MetadataRow, TailIsCompressedFrom64Bytes) {
  MessageMetadata m;
  struct Case {
    std::string tail;
    uint8_t marker;
  } cases[] = {
      {std::string(63, 'a'), 0x80},
      {std::string(64, 'a'), 0x81},
      {"", 0x80},
  };
  std::string random;
  for (int i = 0; i < 64; ++i) random.push_back(static_cast<char>((i * 97 + 13) ^ (i << 3)));
  for (const auto& c : cases) {
    auto row = write_metadata_row(m, c.tail);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->back(), c.marker) << c.tail.size();
    auto opened = MetadataRow::unarchive(*row);
    ASSERT_TRUE(opened);
    auto raw = opened->raw_headers();
    if (c.marker == 0x80) {
      ASSERT_TRUE(raw);
      auto view = std::get<v1::store::ByteView>(*raw);
      EXPECT_EQ(std::string(view.begin(), view.end()), c.tail);
    }
  }
  auto plain = write_metadata_row(m, random);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->back(), 0x80);
  // The block length sits before the marker.
  const uint32_t block = platform::codec::decode_fixed_le<uint32_t>(plain->data() + plain->size() - 5);
  EXPECT_EQ(block + random.size() + 5, plain->size());
}

TEST(MetadataRow, OpeningErrors) {
  Bytes block = *v1::store::Archive::seal(Bytes(106, 0), 1 << 20);
  auto row = [](Bytes block, uint8_t marker, std::optional<uint32_t> length = std::nullopt) {
    Bytes out = block;
    platform::codec::put_u32_le(out, length.value_or(static_cast<uint32_t>(block.size())));
    out.push_back(marker);
    return out;
  };
  struct Case {
    const char* name;
    Bytes stored;
    const char* details;
  } cases[] = {
      {"4 bytes", hex("00000000"), "Invalid message metadata row"},
      {"marker 82", row(block, 0x82), "Invalid message metadata row"},
      {"marker 7F", row(block, 0x7F), "Invalid message metadata row"},
      {"length too large", row(block, 0x80, static_cast<uint32_t>(block.size() + 1)), "Invalid message metadata row"},
      {"empty block", row({}, 0x80), "Archive integrity compromised"},
      {"flags bit 7 clear", row(hex("00 7F"), 0x80), "Archive integrity compromised"},
      {"12-byte block with C0", row(Bytes(12, 0xC0), 0x80), "Archive integrity compromised"},
      {"4-byte block with A0", row(hex("000000A0"), 0x80), "Archive integrity compromised"},
  };
  for (const auto& c : cases) {
    auto r = MetadataRow::unarchive(c.stored);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(event_name(r.error()), "store.data-corruption") << c.name;
    EXPECT_EQ(text_of(r.error(), trc::Key::Details), c.details) << c.name;
  }
  // A 13-byte block with C0: an empty payload whose check value is the hash of nothing.
  Bytes empty = *v1::store::Archive::seal({}, 1 << 20);
  Bytes with_number(empty.begin(), empty.end() - 1);
  with_number.insert(with_number.end(), 8, 0);
  with_number.push_back(0xC0);
  auto opened = MetadataRow::unarchive(row(with_number, 0x80));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->check(), MetadataRow::Check::CheckAndNumber);
  EXPECT_TRUE(opened->bytes().empty());
}

TEST(MetadataRow, ArchiveAccess) {
  auto trusted = [](std::size_t n) {
    Bytes stored = *v1::store::Archive::seal(Bytes(n, 0), 1 << 20);
    platform::codec::put_u32_le(stored, static_cast<uint32_t>(stored.size()));
    stored.push_back(0x80);
    return *MetadataRow::unarchive(stored);
  };
  EXPECT_TRUE(trusted(106).check_archived());
  auto short_one = trusted(105).check_archived();
  ASSERT_FALSE(short_one);
  EXPECT_EQ(event_name(short_one.error()), "store.data-corruption");
  EXPECT_EQ(text_of(short_one.error(), trc::Key::Details), "Archive size mismatch, expected 106 bytes but got 105 bytes.");

  // Without a check value the archive is validated.
  MessageMetadata m;
  m.text = "bad \xFF utf-8";
  Bytes archive;
  ASSERT_TRUE(archive_metadata(m, archive));
  archive.push_back(0x80);
  platform::codec::put_u32_le(archive, static_cast<uint32_t>(archive.size()));
  archive.push_back(0x80);
  auto opened = MetadataRow::unarchive(archive);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->check(), MetadataRow::Check::None);
  auto r = opened->check_archived();
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.deserialize-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Archive access failed");
}

TEST(MetadataRow, CompressedRawHeadersOfTheWrongSize) {
  auto built = compressible_sample();
  built.metadata.parts[0].offset_body += 1;  // no longer the tail's length
  auto row = write_metadata_row(built.metadata, built.tail);
  ASSERT_TRUE(row);
  ASSERT_EQ(row->back(), 0x81);
  auto opened = MetadataRow::unarchive(*row);
  ASSERT_TRUE(opened);
  auto raw = opened->raw_headers();
  ASSERT_FALSE(raw);
  EXPECT_EQ(text_of(raw.error(), trc::Key::Details), "Invalid message metadata row");
}

}  // namespace
}  // namespace v1::email
