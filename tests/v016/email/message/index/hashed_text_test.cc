// Hashed texts and previews.
#include "v016/email/message/index/hashed_text.h"

#include <gtest/gtest.h>

#include "platform/hash/farmhash.h"
#include "platform/hash/xxh3.h"
#include "support/hex.h"

namespace v016::email::message::index {
namespace {

using support::hex;
using Bytes = std::vector<uint8_t>;

Bytes hashed_bytes(std::string_view text) {
  const HashedText h = hashed_text(text);
  return Bytes(h.begin(), h.end());
}

TEST(HashedText, ShortTextsAreInlineLongOnesHashed) {
  EXPECT_EQ(hashed_bytes("!"), hex("01 21 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(hashed_bytes("<abc@example.o>"), support::concat(hex("0F"), support::text_bytes("<abc@example.o>")));
  const std::string sixteen = "<abcd@example.o>";
  const Bytes h = hashed_bytes(sixteen);
  EXPECT_EQ(h[0], 16);
  const uint64_t xxh = platform::hash::xxh3_64(sixteen);
  const uint64_t farm = platform::hash::farmhash_fingerprint64(sixteen);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h[1 + i], static_cast<uint8_t>(xxh >> (56 - 8 * i))) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(h[9 + i], static_cast<uint8_t>(farm >> (56 - 8 * i))) << i;
  EXPECT_EQ(hashed_bytes(std::string(300, 'x'))[0], 255);
}

TEST(Preview, CutsLongTextsAtCharacterBoundaries) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {std::string(300, 'a'), std::string(253, 'a') + "..."},
      {std::string(256, 'a'), std::string(256, 'a')},
      {std::string(200, 'a') + std::string(100, '\r') + std::string(56, 'b'),
       std::string(200, 'a') + std::string(56, 'b')},
      {std::string(252, 'a') + "\xC3\xBC" + std::string(10, 'z'), std::string(252, 'a') + "..."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(make_preview(c.in), c.out) << c.in.size();
}

}  // namespace
}  // namespace v016::email::message::index
