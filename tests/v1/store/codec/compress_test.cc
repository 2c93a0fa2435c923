#include <gtest/gtest.h>

#include <set>

#include "platform/compress/zstd.h"
#include "platform/compress/zstd_dictionary.h"
#include "v1/store/codec/compress.h"
#include "v1/store/codec/builtin_data.h"

namespace v1::store::codec::compress {
namespace {

TEST(Dictionaries, SizesAndDistinctIdentifiers) {
  const std::size_t sizes[6] = {65536, 114179, 114688, 65536, 65536, 114688};
  std::set<uint32_t> ids;
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& d = builtin_dictionaries()[i];
    EXPECT_EQ(d.bytes.size(), sizes[i]);
    EXPECT_EQ(d.bytes[0], 0x37);  // magic 0xEC30A437, little-endian
    EXPECT_EQ(d.bytes[3], 0xEC);
    const uint32_t id = platform::compress::zstd_dictionary_id(d.bytes);
    EXPECT_NE(id, 0u);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(builtin_dictionaries()[5].level, 6);
}

TEST(Compress, EverySlotRoundTripsThroughItsDecompressionSlot) {
  const std::string text = "Subject: hello\r\nFrom: someone@example.org\r\n\r\nthe quick brown fox";
  const Bytes data(text.begin(), text.end());
  for (uint8_t slot : {0, 1, 2, 3, 4, 5, 255}) {
    auto frame = zstd_compress(slot, data, 37);
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->capacity() - frame->size(), 37u);
    EXPECT_EQ(*dictionary_slot_of_frame(*frame), slot == 255 ? 0 : slot + 1);
    Bytes out{1, 2, 3};
    ASSERT_TRUE(zstd_decompress(*frame, out, 1 << 20));
    EXPECT_EQ(out, data);
  }
}

TEST(Compress, Refusals) {
  const Bytes data(5000, 'z');
  auto frame = zstd_compress(255, data, 0);
  Bytes out;
  auto over = zstd_decompress(*frame, out, 4999);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "archive of 5000 bytes exceeds the 4999 byte limit");

  // A frame made with a dictionary the program does not carry.
  Bytes foreign(builtin_dictionaries()[0].bytes.begin(), builtin_dictionaries()[0].bytes.end());
  foreign[4] ^= 0x5A;  // another identifier
  auto dict = platform::compress::ZstdCompressDictionary::create(foreign, 3);
  ASSERT_TRUE(dict);
  auto other = platform::compress::zstd_compress(data, *dict, {});
  ASSERT_TRUE(other);
  auto unknown = zstd_decompress(*other, out, 1 << 20);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown compression dictionary " + std::to_string(dict->id()));
  EXPECT_FALSE(decompress_with_slot(*frame, 7, 5000));
  EXPECT_EQ(decompress_with_slot(*frame, 7, 5000).error(), "unknown decompression slot 7");
}

}  // namespace
}  // namespace v1::store::codec::compress
