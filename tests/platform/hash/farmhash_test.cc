#include "platform/hash/farmhash.h"

#include <gtest/gtest.h>

namespace platform::hash {
namespace {

TEST(FarmHash, FingerprintsAreFixed) {
  // The empty input's 64-bit fingerprint is FarmHash's constant k2.
  EXPECT_EQ(farmhash_fingerprint64(std::string_view{}), 0x9ae16a3b2f90404fULL);
  // Values recorded from libfarmhash; a fingerprint must never change.
  EXPECT_EQ(farmhash_fingerprint64(std::string_view("tarnwick")), 0x1fe660b6604856a2ULL);
  EXPECT_EQ(farmhash_fingerprint32(std::string_view("tarnwick")), 0x0cea7557u);
}

TEST(FarmHash, SpanAndStringAgree) {
  const std::string_view text = "a longer text that crosses the sixty-four byte boundary of farmhash";
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(farmhash_fingerprint64(text), farmhash_fingerprint64(bytes));
  EXPECT_EQ(farmhash_fingerprint32(text), farmhash_fingerprint32(bytes));
}

}  // namespace
}  // namespace platform::hash
