#include "platform/codec/base64.h"

#include <gtest/gtest.h>

namespace platform::codec {
namespace {

TEST(Base64Test, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
  };
  for (auto [in, out] : cases) {
    EXPECT_EQ(base64_encode(in), out) << in;
    EXPECT_EQ(base64_decode(out), in) << out;
  }
}

TEST(Base64Test, DecodeAcceptsMissingPaddingAndRejectsOtherText) {
  EXPECT_EQ(base64_decode("Zm8"), "fo");
  EXPECT_EQ(base64_decode("Zg"), "f");
  EXPECT_EQ(base64_decode("Zm9v\r\n"), std::nullopt);
  EXPECT_EQ(base64_decode("Zm9vY"), std::nullopt);
  EXPECT_EQ(base64_decode("Zg==Zg=="), std::nullopt);
  EXPECT_EQ(base64_decode("Zm-v"), std::nullopt);
}

}  // namespace
}  // namespace platform::codec
