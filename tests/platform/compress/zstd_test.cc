#include "platform/compress/zstd.h"

#include <gtest/gtest.h>
#include <zdict.h>
#include <zstd.h>

#include <random>
#include <string>
#include <thread>

namespace platform::compress {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes text_sample(unsigned seed, std::size_t records) {
  std::mt19937 rng(seed);
  std::string s;
  for (std::size_t i = 0; i < records; ++i) {
    s += "{\"account\":" + std::to_string(rng() % 1000) + ",\"name\":\"user" + std::to_string(rng() % 50) +
         "@example.org\",\"quota\":" + std::to_string(rng() % 100000) + "}\n";
  }
  return Bytes(s.begin(), s.end());
}

// Frame header descriptor: the byte after the 4-byte magic number; bit 2 is
// the content checksum flag.
bool has_checksum(const Bytes& frame) { return (frame.at(4) & 0x04) != 0; }

TEST(Zstd, RoundTripRecordsContentSize) {
  const Bytes input = text_sample(1, 200);
  const Bytes frame = zstd_compress(input);
  EXPECT_LT(frame.size(), input.size());
  EXPECT_FALSE(has_checksum(frame));
  const ZstdContentSize size = zstd_frame_content_size(frame);
  EXPECT_EQ(size.state, ZstdContentSize::State::Known);
  EXPECT_EQ(size.size, input.size());
  auto back = zstd_decompress(frame, input.size());
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, input);
}

TEST(Zstd, EmptyInputRoundTrips) {
  const Bytes frame = zstd_compress(Bytes{});
  auto back = zstd_decompress(frame, 0);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_TRUE(back->empty());
}

TEST(Zstd, OptionsSetChecksumAndSpareCapacity) {
  const Bytes input = text_sample(2, 50);
  auto frame = zstd_compress(input, ZstdOptions{.level = 3, .checksum = true, .spare = 37});
  ASSERT_TRUE(frame.has_value()) << frame.error();
  EXPECT_TRUE(has_checksum(*frame));
  EXPECT_GE(frame->capacity() - frame->size(), 37u);
  auto back = zstd_decompress(*frame, SIZE_MAX);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, input);

  // A flipped byte in the content is caught by the checksum or the decoder.
  Bytes corrupt = *frame;
  corrupt[corrupt.size() / 2] ^= 0x55;
  EXPECT_FALSE(zstd_decompress(corrupt, SIZE_MAX).has_value());
}

TEST(Zstd, RefusesOutputOverTheLimit) {
  const Bytes input(1000, 'x');
  const Bytes frame = zstd_compress(input);
  EXPECT_TRUE(zstd_decompress(frame, 1000).has_value());
  auto refused = zstd_decompress(frame, 999);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "zstd content of 1000 bytes exceeds the limit of 999 bytes");
}

TEST(Zstd, ConcatenatedFramesAreJoined) {
  const Bytes a = text_sample(3, 10), b = text_sample(4, 20);
  Bytes both = zstd_compress(a);
  const Bytes fb = zstd_compress(b, 19);
  both.insert(both.end(), fb.begin(), fb.end());
  const ZstdContentSize total = zstd_total_content_size(both);
  EXPECT_EQ(total.state, ZstdContentSize::State::Known);
  EXPECT_EQ(total.size, a.size() + b.size());
  auto back = zstd_decompress(both, SIZE_MAX);
  ASSERT_TRUE(back.has_value()) << back.error();
  Bytes expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(*back, expected);
  EXPECT_FALSE(zstd_decompress(both, expected.size() - 1).has_value());
}

// A frame whose header leaves out the content size; it is decoded by growing
// the output up to the limit.
Bytes frame_without_content_size(const Bytes& input) {
  ZSTD_CCtx* c = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 0);
  Bytes out(ZSTD_compressBound(input.size()));
  std::size_t n = ZSTD_compress2(c, out.data(), out.size(), input.data(), input.size());
  ZSTD_freeCCtx(c);
  EXPECT_FALSE(ZSTD_isError(n));
  out.resize(n);
  return out;
}

TEST(Zstd, FrameWithoutContentSize) {
  const Bytes input = text_sample(5, 5000);  // several output chunks
  const Bytes frame = frame_without_content_size(input);
  ASSERT_EQ(zstd_frame_content_size(frame).state, ZstdContentSize::State::Unknown);
  auto back = zstd_decompress(frame, input.size());
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, input);
  auto refused = zstd_decompress(frame, input.size() - 1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "zstd content exceeds the limit of " + std::to_string(input.size() - 1) + " bytes");
  auto truncated = zstd_decompress(std::span(frame).first(frame.size() - 3), SIZE_MAX);
  ASSERT_FALSE(truncated.has_value());
  EXPECT_EQ(truncated.error(), "zstd input ends inside a frame");
}

TEST(Zstd, RefusesMalformedInput) {
  const Bytes frame = zstd_compress(text_sample(6, 20));
  EXPECT_EQ(zstd_decompress(Bytes{}, 100).error(), "zstd input holds no frame");
  EXPECT_FALSE(zstd_decompress(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 100).has_value());
  EXPECT_FALSE(zstd_decompress(std::span(frame).first(frame.size() - 1), SIZE_MAX).has_value());
  EXPECT_EQ(zstd_frame_content_size(Bytes{1, 2, 3, 4, 5, 6, 7, 8}).state, ZstdContentSize::State::Malformed);
  EXPECT_EQ(zstd_total_content_size(Bytes{1, 2, 3, 4, 5, 6, 7, 8}).state, ZstdContentSize::State::Malformed);
}

Bytes train_dictionary(unsigned id) {
  Bytes samples;
  std::vector<std::size_t> sizes;
  for (unsigned i = 0; i < 400; ++i) {
    Bytes s = text_sample(100 + i, 3);
    samples.insert(samples.end(), s.begin(), s.end());
    sizes.push_back(s.size());
  }
  Bytes dict(4096);
  ZDICT_params_t params{};
  params.dictID = id;
  params.compressionLevel = 3;
  Bytes content(samples.begin(), samples.begin() + 2048);
  std::size_t n = ZDICT_finalizeDictionary(dict.data(), dict.size(), content.data(), content.size(),
                                           samples.data(), sizes.data(), static_cast<unsigned>(sizes.size()),
                                           params);
  EXPECT_FALSE(ZDICT_isError(n)) << ZDICT_getErrorName(n);
  dict.resize(n);
  return dict;
}

TEST(ZstdDictionary, FramesNameTheDictionaryAndNeedIt) {
  const Bytes dict = train_dictionary(4242);
  EXPECT_EQ(zstd_dictionary_id(dict), 4242u);
  auto cdict = ZstdCompressDictionary::create(dict, 5);
  auto ddict = ZstdDecompressDictionary::create(dict);
  ASSERT_TRUE(cdict.has_value());
  ASSERT_TRUE(ddict.has_value());
  EXPECT_EQ(cdict->id(), 4242u);
  EXPECT_EQ(ddict->id(), 4242u);
  EXPECT_EQ(cdict->level(), 5);

  const Bytes input = text_sample(7, 2);
  auto with = zstd_compress(input, *cdict, ZstdOptions{.checksum = true});
  ASSERT_TRUE(with.has_value()) << with.error();
  EXPECT_TRUE(has_checksum(*with));
  EXPECT_EQ(zstd_frame_dictionary_id(*with), 4242u);
  EXPECT_LT(with->size(), zstd_compress(input).size());
  EXPECT_EQ(zstd_frame_dictionary_id(zstd_compress(input)), 0u);

  auto back = zstd_decompress(*with, *ddict, input.size());
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, input);
  EXPECT_FALSE(zstd_decompress(*with, input.size()).has_value());
  EXPECT_FALSE(zstd_decompress(*with, *ddict, input.size() - 1).has_value());
}

TEST(ZstdDictionary, RawContentHasNoIdentifier) {
  const Bytes raw = text_sample(8, 30);
  EXPECT_EQ(zstd_dictionary_id(raw), 0u);
  auto cdict = ZstdCompressDictionary::create(raw, 3);
  ASSERT_TRUE(cdict.has_value());
  EXPECT_EQ(cdict->id(), 0u);
}

TEST(Zstd, ThreadsShareDictionariesWithTheirOwnContexts) {
  const Bytes dict = train_dictionary(77);
  auto cdict = ZstdCompressDictionary::create(dict, 3);
  auto ddict = ZstdDecompressDictionary::create(dict);
  ASSERT_TRUE(cdict && ddict);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (unsigned i = 0; i < 50; ++i) {
        const Bytes input = text_sample(t * 1000 + i, 1 + i % 7);
        auto a = zstd_compress(input, *cdict);
        auto b = zstd_compress(input, 1 + static_cast<int>(i % 5));
        if (!a || *zstd_decompress(*a, *ddict, input.size()) != input) ++failures;
        if (*zstd_decompress(b, input.size()) != input) ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace platform::compress
