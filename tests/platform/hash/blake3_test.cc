#include "platform/hash/blake3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::hash {
namespace {

// Byte i of a test input is i % 251, so no power-of-two period hides a
// chunking fault.
std::vector<uint8_t> input(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i % 251);
  return v;
}

std::string hex(const Blake3Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Expected values computed with b3sum over the same inputs.
TEST(Blake3, MatchesReferenceAcrossChunkBoundaries) {
  struct Case {
    size_t length;
    const char* hex;
  };
  const Case cases[] = {
      {0, "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
      {1, "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
      {1023, "10108970eeda3eb932baac1428c7a2163b0e924c9a9e25b35bba72b28f70bd11"},
      {1024, "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
      {1025, "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
      {65536, "68d647e619a930e7b1082f74f334b0c65a315725569bdc123f0ee11881717bfe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(blake3(input(c.length))), c.hex) << "length " << c.length;
  }
}

TEST(Blake3, IncrementalUpdatesGiveTheOneShotHash) {
  const std::vector<uint8_t> data = input(65536);
  for (size_t step : {1, 63, 64, 65, 1000, 1024, 4097}) {
    Blake3Hasher h;
    for (size_t i = 0; i < data.size(); i += step) {
      h.update(std::span<const uint8_t>(data).subspan(i, std::min(step, data.size() - i)));
    }
    EXPECT_EQ(h.finalize(), blake3(data)) << "step " << step;
  }
}

// Expected values computed with b3sum --derive-key.
TEST(Blake3, DeriveKeyMatchesReference) {
  EXPECT_EQ(hex(blake3_derive_key("tarnwick-migrate 2026-12-16 derive-key test", input(1025))),
            "03c7e10c853704740e36b7619b33f3a69c2ab6236336c5b02e91f74ca5ce29f2");
  EXPECT_EQ(hex(blake3_derive_key("ctx", {})),
            "94f45251bbb27e4cb8a340c51e46cf90977244a2ffd30dcb139e62e204fe48bb");
}

}  // namespace
}  // namespace platform::hash
