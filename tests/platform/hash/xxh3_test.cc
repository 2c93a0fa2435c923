#include "platform/hash/xxh3.h"

#include <gtest/gtest.h>

#include <array>

namespace platform::hash {
namespace {

TEST(Xxh3, EmptyInput64) { EXPECT_EQ(xxh3_64(std::string_view{}), 0x2D06800538D394C2ULL); }

TEST(Xxh3, EmptyInput128CanonicalBytes) {
  const std::array<uint8_t, 16> expected = {0x99, 0xaa, 0x06, 0xd3, 0x01, 0x47, 0x98, 0xd8,
                                            0x60, 0x01, 0xc3, 0x24, 0x46, 0x8d, 0x49, 0x7f};
  EXPECT_EQ(xxh3_128(std::string_view{}).canonical(), expected);
}

TEST(Xxh3, SpanAndStringAgree) {
  const std::string_view text = "tarnwick";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(xxh3_64(text), xxh3_64(std::span<const uint8_t>(bytes, text.size())));
  EXPECT_EQ(xxh3_128(text), xxh3_128(std::span<const uint8_t>(bytes, text.size())));
  EXPECT_NE(xxh3_64(text), xxh3_64(std::string_view{}));
}

}  // namespace
}  // namespace platform::hash
