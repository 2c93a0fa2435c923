#include "v1/crypto/rsa_key.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace v1::crypto {
namespace {

using support::hex;

Bytes view(const std::vector<std::uint8_t>& v) { return Bytes(v.data(), v.size()); }

std::vector<std::uint8_t> modulus_of_bits(int bits) {
  std::vector<std::uint8_t> n(static_cast<std::size_t>(bits / 8), 0x01);
  n[0] = 0x80;
  n.back() = 0x01;
  return n;
}

TEST(RsaKey, BuildRsaPublicKeyBoundsTheModulus) {
  const auto e = hex("01 00 01");
  const struct {
    int bits;
    bool ok;
  } cases[] = {{1024, false}, {2040, false}, {2048, true}, {8192, true}, {8200, false}};
  for (const auto& c : cases) {
    const auto n = modulus_of_bits(c.bits);
    auto key = build_rsa_public_key(view(n), view(e));
    EXPECT_EQ(key.has_value(), c.ok) << c.bits;
    if (key) {
      EXPECT_EQ(EVP_PKEY_get_bits(key->get()), c.bits);
    }
  }
}

}  // namespace
}  // namespace v1::crypto
