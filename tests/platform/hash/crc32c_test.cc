#include "platform/hash/crc32c.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::hash {
namespace {

TEST(Crc32c, KnownVectors) {
  EXPECT_EQ(crc32c(std::string_view("123456789")), 0xE3069283u);
  EXPECT_EQ(crc32c(std::string_view{}), 0u);
  std::vector<uint8_t> zeros(32, 0), ones(32, 0xFF), counting(32);
  for (size_t i = 0; i < 32; ++i) counting[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(crc32c(zeros), 0x8A9136AAu);
  EXPECT_EQ(crc32c(ones), 0x62A8AB43u);
  EXPECT_EQ(crc32c(counting), 0x46DD794Eu);
  std::vector<uint8_t> long_input(1025);
  for (size_t i = 0; i < long_input.size(); ++i) long_input[i] = static_cast<uint8_t>(i % 251);
  EXPECT_EQ(crc32c(long_input), 0xC8D03ADDu);
}

TEST(Crc32c, ExtendContinues) {
  std::vector<uint8_t> data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  for (size_t split : {0, 1, 9, 50, 100}) {
    std::span<const uint8_t> all(data);
    EXPECT_EQ(crc32c_extend(crc32c(all.first(split)), all.subspan(split)), crc32c(data)) << split;
  }
}

}  // namespace
}  // namespace platform::hash
