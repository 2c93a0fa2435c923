#include "platform/codec/hex.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::codec {
namespace {

TEST(Hex, LowercaseTwoDigitsPerByteInOrder) {
  EXPECT_EQ(hex_lower({}), "");
  const std::vector<std::uint8_t> bytes = {0x00, 0x0f, 0xa0, 0xff, 0x12};
  EXPECT_EQ(hex_lower(bytes), "000fa0ff12");
}

}  // namespace
}  // namespace platform::codec
