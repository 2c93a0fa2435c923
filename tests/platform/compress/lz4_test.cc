#include "platform/compress/lz4.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <random>
#include <string>

namespace platform::compress {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Decodes with liblz4's own safe decoder, as a second opinion on our blocks.
Bytes liblz4_decode(const Bytes& block, std::size_t size) {
  Bytes out(size);
  int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                              static_cast<int>(block.size()), static_cast<int>(size));
  EXPECT_GE(n, 0);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

// Blocks written out by hand from the block format.
struct ValidCase {
  const char* name;
  Bytes block;
  Bytes expected;
};

TEST(Lz4Decode, HandWrittenBlocks) {
  const ValidCase cases[] = {
      {"single empty literal run", {0x00}, {}},
      {"literals only", {0x40, 'a', 'b', 'c', 'd'}, bytes("abcd")},
      // "ab", match offset 2 length 6 (repeats the overlapping pattern), "x".
      {"overlapping match", {0x22, 'a', 'b', 0x02, 0x00, 0x10, 'x'}, bytes("ababababx")},
      // "z", match offset 1 of 4 + 15 + 5 = 24 bytes, empty last run.
      {"match length extension", {0x1F, 'z', 0x01, 0x00, 0x05, 0x00}, Bytes(25, 'z')},
      // 15 + 5 = 20 literals.
      {"literal length extension",
       [] {
         Bytes b = {0xF0, 0x05};
         for (int i = 0; i < 20; ++i) b.push_back(static_cast<uint8_t>('A' + i));
         return b;
       }(),
       bytes("ABCDEFGHIJKLMNOPQRST")},
      // 15 + 255 + 0 literals: an extension byte of 255 continues.
      {"extension byte 255 then 0",
       [] {
         Bytes b = {0xF0, 0xFF, 0x00};
         b.insert(b.end(), 270, 'q');
         return b;
       }(),
       Bytes(270, 'q')},
      // "abcdefgh", then a non-overlapping match of 4 copying "cdef", "!".
      {"plain match", {0x80, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x06, 0x00, 0x10, '!'}, bytes("abcdefghcdef!")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = lz4_decompress_block(c.block, c.expected.size());
    ASSERT_TRUE(got.has_value()) << got.error().text();
    EXPECT_EQ(*got, c.expected);
    // The same block under a generous limit yields the same bytes.
    auto roomy = lz4_decompress_block(c.block, c.expected.size() + 100);
    ASSERT_TRUE(roomy.has_value());
    EXPECT_EQ(*roomy, c.expected);
  }
}

struct RefusalCase {
  const char* name;
  Bytes block;
  std::size_t size;
  const char* text;
};

TEST(Lz4Decode, RefusesMalformedBlocks) {
  const RefusalCase cases[] = {
      {"empty block", {}, 10, "expected another byte, found none"},
      {"literal length extension missing", {0xF0}, 100, "expected another byte, found none"},
      {"literal extension ends on 255", {0xF0, 0xFF}, 1000, "expected another byte, found none"},
      {"literal run past the input", {0x30, 'a'}, 10, "literal is out of bounds of the input"},
      {"extended literal run past the input", {0xF0, 0x01, 'a', 'b'}, 100, "literal is out of bounds of the input"},
      {"literals past the output", {0x40, 'a', 'b', 'c', 'd'}, 3,
       "provided output is too small for the decompressed data, actual 3, expected 4"},
      {"match offset cut short", {0x10, 'a', 0x01}, 10, "expected another byte, found none"},
      {"match offset zero", {0x10, 'a', 0x00, 0x00, 0x00}, 10, "0 is not a valid match offset"},
      {"match length extension missing", {0x1F, 'a', 0x01, 0x00}, 100, "expected another byte, found none"},
      {"block ends right after a match", {0x10, 'a', 0x01, 0x00}, 100, "expected another byte, found none"},
      {"match past the output", {0x10, 'a', 0x01, 0x00, 0x00}, 4,
       "provided output is too small for the decompressed data, actual 4, expected 5"},
      {"match offset before the output", {0x10, 'a', 0x02, 0x00, 0x00}, 10,
       "the offset to copy is not contained in the decompressed buffer"},
      {"match from empty output", {0x00, 0x01, 0x00, 0x00}, 10,
       "the offset to copy is not contained in the decompressed buffer"},
      {"second match past the output", {0x22, 'a', 'b', 0x02, 0x00, 0x00, 0x01, 0x00, 0x00}, 10,
       "provided output is too small for the decompressed data, actual 10, expected 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = lz4_decompress_block(c.block, c.size);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), c.text);
  }
}

TEST(Lz4Decode, ErrorKindsAndNumbers) {
  auto got = lz4_decompress_block(Bytes{0x40, 'a', 'b', 'c', 'd'}, 0);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), Lz4Error::output_too_small(0, 4));
  EXPECT_EQ(got.error().kind(), Lz4Error::Kind::OutputTooSmall);
  EXPECT_EQ(got.error().actual(), 0u);
  EXPECT_EQ(got.error().expected(), 4u);
}

TEST(Lz4Decode, ShorterOutputThanAllowedIsReturnedAsProduced) {
  auto got = lz4_decompress_block(Bytes{0x20, 'h', 'i'}, 1000);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, bytes("hi"));
}

TEST(Lz4Decode, HugeDeclaredSizeDoesNotAllocateIt) {
  auto got = lz4_decompress_block(Bytes{0x20, 'h', 'i'}, SIZE_MAX);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, bytes("hi"));
  EXPECT_LT(got->capacity(), 4096u);
}

TEST(Lz4Decode, LongOutputUnderHugeDeclaredSize) {
  // "z", then one match of offset 1 and length 4 + 15 + 8300 * 255, then an
  // empty last run: about 2 MiB from 8 KiB, more than the first capacity.
  Bytes block = {0x1F, 'z', 0x01, 0x00};
  block.insert(block.end(), 8300, 0xFF);
  block.push_back(0x00);
  block.push_back(0x00);
  const std::size_t expected = 1 + 4 + 15 + 8300 * 255;
  auto got = lz4_decompress_block(block, SIZE_MAX);
  ASSERT_TRUE(got.has_value()) << got.error().text();
  ASSERT_EQ(got->size(), expected);
  EXPECT_EQ(std::count(got->begin(), got->end(), 'z'), static_cast<std::ptrdiff_t>(expected));
  auto exact = lz4_decompress_block(block, expected);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), expected);
}

Bytes sample(std::size_t n, unsigned seed, int alphabet) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng() % static_cast<unsigned>(alphabet));
  return b;
}

TEST(Lz4RoundTrip, AgainstLiblz4) {
  const Bytes inputs[] = {
      {},
      bytes("a"),
      Bytes(8193, 0),
      sample(100000, 1, 4),     // compresses well
      sample(70000, 2, 256),    // barely compresses
      [] {                      // long repeats beyond the 64 KiB window
        Bytes b = sample(5000, 3, 256);
        for (int i = 0; i < 40; ++i) b.insert(b.end(), b.begin(), b.begin() + 5000);
        return b;
      }(),
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    Bytes block = lz4_compress_block(input);
    auto ours = lz4_decompress_block(block, input.size());
    ASSERT_TRUE(ours.has_value()) << ours.error().text();
    EXPECT_EQ(*ours, input);
    EXPECT_EQ(liblz4_decode(block, input.size()), input);

    // A block made by liblz4 directly decodes the same with our decoder.
    Bytes direct(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(input.size()))));
    int n = LZ4_compress_fast(reinterpret_cast<const char*>(input.data()), reinterpret_cast<char*>(direct.data()),
                              static_cast<int>(input.size()), static_cast<int>(direct.size()), 8);
    ASSERT_GT(n, 0);
    direct.resize(static_cast<std::size_t>(n));
    auto from_lib = lz4_decompress_block(direct, input.size());
    ASSERT_TRUE(from_lib.has_value());
    EXPECT_EQ(*from_lib, input);

    // One byte less room than the content is refused.
    if (!input.empty()) {
      auto tight = lz4_decompress_block(block, input.size() - 1);
      ASSERT_FALSE(tight.has_value());
      EXPECT_EQ(tight.error().kind(), Lz4Error::Kind::OutputTooSmall);
      EXPECT_EQ(tight.error().actual(), input.size() - 1);
    }
  }
}

TEST(Lz4RoundTrip, CompressesRepetitiveInput) {
  Bytes zeros(8193, 0);
  EXPECT_LT(lz4_compress_block(zeros).size(), 100u);
}

TEST(Lz4RoundTrip, TruncatedBlocksNeverDecodeToTheInput) {
  Bytes input = sample(3000, 4, 8);
  Bytes block = lz4_compress_block(input);
  for (std::size_t cut = 0; cut < block.size(); ++cut) {
    auto got = lz4_decompress_block(std::span(block).first(cut), input.size());
    if (got) {
      EXPECT_NE(*got, input) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace platform::compress
