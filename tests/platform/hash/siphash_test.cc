#include "platform/hash/siphash.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::hash {
namespace {

std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

// Expected values from an independent implementation, itself checked against
// CPython's bytes hash (SipHash-1-3 with zero keys under PYTHONHASHSEED=0).
// Input: bytes 0, 1, 2, ... of the given length; keys (0, 0) and the
// reference-vector key 00 01 .. 0f read as two little-endian halves.
TEST(SipHash13, MatchesIndependentVectors) {
  struct Case {
    size_t length;
    uint64_t zero_keys;
    uint64_t counting_keys;
  };
  const Case cases[] = {
      {0, 0xd1fba762150c532cULL, 0xabac0158050fc4dcULL},  {1, 0x68a914128e01e473ULL, 0xc9f49bf37d57ca93ULL},
      {7, 0x2f098ab0c751325aULL, 0xd3927d989bb11140ULL},  {8, 0xead411e67ebe2eeaULL, 0x369095118d299a8eULL},
      {9, 0x75927f9d95124362ULL, 0x25a48eb36c063de4ULL},  {15, 0xf30eb725bb91c9eaULL, 0xd320d86d2a519956ULL},
      {16, 0x8972188433a5c5b7ULL, 0xcc4fdd1a7d908b66ULL}, {63, 0x385d3e39e5f37359ULL, 0x9d199062b7bbb3a8ULL},
      {64, 0x75e05fd5bbc870c6ULL, 0xf17997ec4b4a6065ULL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(siphash13(0, 0, counting(c.length)), c.zero_keys) << c.length;
    EXPECT_EQ(siphash13(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, counting(c.length)), c.counting_keys)
        << c.length;
  }
}

TEST(SipHash13, StreamingEqualsOneShot) {
  const std::vector<uint8_t> data = counting(64);
  for (size_t split : {0, 1, 3, 8, 13, 63}) {
    SipHasher13 h(1, 2);
    h.write(std::span<const uint8_t>(data).first(split));
    h.write(std::span<const uint8_t>(data).subspan(split));
    EXPECT_EQ(h.finish(), siphash13(1, 2, data)) << split;
  }
  SipHasher13 h(0, 0);
  h.write_u64(0x0706050403020100ULL);
  EXPECT_EQ(h.finish(), siphash13(0, 0, counting(8)));
}

}  // namespace
}  // namespace platform::hash
