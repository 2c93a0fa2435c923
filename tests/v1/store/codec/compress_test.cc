#include <gtest/gtest.h>

#include "support/hex.h"
#include "v1/store/codec/compress.h"

namespace v1::store::codec::compress {
namespace {

// The zstd frame header descriptor's low two bits give the size of the
// dictionary identifier; zero means the frame names no dictionary.
uint8_t dictionary_id_flag(const Bytes& frame) { return frame.at(4) & 0x03; }

TEST(Compress, EverySlotWritesAFrameWithoutDictionary) {
  const std::string text = "Subject: hello\r\nFrom: someone@example.org\r\n\r\nthe quick brown fox";
  const Bytes data(text.begin(), text.end());
  for (uint8_t slot : {0, 1, 2, 3, 4, 5, 255}) {
    SCOPED_TRACE(int{slot});
    auto frame = zstd_compress(slot, data, 37);
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->capacity() - frame->size(), 37u);
    EXPECT_EQ(dictionary_id_flag(*frame), 0);
    EXPECT_EQ(*dictionary_slot_of_frame(*frame), 0);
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

  // A frame made against the server's dictionary 40287 (0x9D5F): magic,
  // header byte (single segment, 4-byte dictionary id), the id, content size
  // 0, one empty last raw block.
  const Bytes named = ::support::hex("28B52FFD" "23" "5F9D0000" "00" "010000");
  auto unknown = zstd_decompress(named, out, 1 << 20);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown compression dictionary 40287");
  EXPECT_EQ(dictionary_slot_of_frame(named).error(), "unknown compression dictionary 40287");

  for (uint8_t slot : {1, 7}) {
    auto refused = decompress_with_slot(*frame, slot, 5000);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "unknown decompression slot " + std::to_string(slot));
  }
}

}  // namespace
}  // namespace v1::store::codec::compress
