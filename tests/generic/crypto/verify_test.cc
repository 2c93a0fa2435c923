#include "generic/crypto/verify.h"

#include <gtest/gtest.h>

#include "generic/crypto/der/der.h"
#include "generic/crypto/test_keys.h"

namespace generic::crypto {
namespace {

using namespace test_support;
using H = HashAlgorithm;

TEST(VerificationAlgorithm, AcceptedCombinations) {
  struct Case {
    SignatureAlgorithm algorithm;
    bool ok;
  };
  const Case cases[] = {
      {SignatureAlgorithm::rsa_pkcs1v15(H::Sha1), true},
      {SignatureAlgorithm::rsa_pkcs1v15(H::Sha224), false},
      {SignatureAlgorithm::rsa_pkcs1v15(H::Sha512), true},
      {SignatureAlgorithm::rsa_pkcs1v15(H::Sha3_256), false},
      {SignatureAlgorithm::rsa_pss(H::Sha1), false},
      {SignatureAlgorithm::rsa_pss(H::Sha256), true},
      {SignatureAlgorithm::ecdsa(EcCurve::P256, H::Sha224), false},
      {SignatureAlgorithm::ecdsa(EcCurve::P256, H::Sha1), true},
      {SignatureAlgorithm::ecdsa(EcCurve::P384, H::Sha1), false},
      {SignatureAlgorithm::ecdsa(EcCurve::P384, H::Sha384), true},
      {SignatureAlgorithm::ecdsa(EcCurve::P521, H::Sha224), true},
      {SignatureAlgorithm::ed25519(), true},
      {SignatureAlgorithm::ed448(), false},
      // ML-DSA is not available from the library in use.
      {SignatureAlgorithm::ml_dsa(MlDsaLevel::MlDsa65), false},
  };
  for (const Case& c : cases) {
    auto va = verification_algorithm(c.algorithm);
    EXPECT_EQ(va.has_value(), c.ok) << int(c.algorithm.kind) << " " << int(c.algorithm.parameter);
    if (!va) {
      EXPECT_EQ(va.error(), Error::UnsupportedSignatureAlgorithm);
    }
  }
}

struct Signed {
  std::string public_key;
  std::string signature;
};

Signed sign_with(EVP_PKEY* key, const EVP_MD* md, int padding, std::string_view message) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_PKEY_CTX* pctx = nullptr;
  EVP_DigestSignInit(ctx, &pctx, md, nullptr, key);
  if (padding != 0) {
    EVP_PKEY_CTX_set_rsa_padding(pctx, padding);
    if (padding == RSA_PKCS1_PSS_PADDING) EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST);
  }
  std::size_t n = 0;
  EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  std::string sig(n, '\0');
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                 reinterpret_cast<const unsigned char*>(message.data()), message.size());
  sig.resize(n);
  EVP_MD_CTX_free(ctx);
  Signed out;
  out.signature = sig;
  const int type = EVP_PKEY_get_base_id(key);
  if (type == EVP_PKEY_RSA) {
    der::write_rsa_public_key(out.public_key, as_bytes(bn_param(key, "n")), as_bytes(bn_param(key, "e")));
  } else if (type == EVP_PKEY_EC) {
    out.public_key = ec_point(key);
  } else {
    out.public_key = raw_public(key);
  }
  return out;
}

TEST(VerifySignature, GoodAndFlippedSignaturesOfEachAlgorithm) {
  const std::string message = "the signed message";
  const PKey rsa = rsa_key(2048);
  const PKey p256 = ec_key("P-256");
  const PKey p384 = ec_key("P-384");
  const PKey p521 = ec_key("P-521");
  const PKey ed25519 = raw_key("ED25519");
  const PKey ed448 = raw_key("ED448");
  struct Case {
    const char* name;
    SignatureAlgorithm algorithm;
    EVP_PKEY* key;
    const EVP_MD* md;
    int padding;
  };
  const Case cases[] = {
      {"RSA PKCS#1", SignatureAlgorithm::rsa_pkcs1v15(H::Sha256), rsa.get(), EVP_sha256(), RSA_PKCS1_PADDING},
      {"RSA-PSS", SignatureAlgorithm::rsa_pss(H::Sha384), rsa.get(), EVP_sha384(), RSA_PKCS1_PSS_PADDING},
      {"P-256", SignatureAlgorithm::ecdsa(EcCurve::P256, H::Sha256), p256.get(), EVP_sha256(), 0},
      {"P-384", SignatureAlgorithm::ecdsa(EcCurve::P384, H::Sha384), p384.get(), EVP_sha384(), 0},
      {"P-521", SignatureAlgorithm::ecdsa(EcCurve::P521, H::Sha224), p521.get(), EVP_sha224(), 0},
      {"Ed25519", SignatureAlgorithm::ed25519(), ed25519.get(), nullptr, 0},
      {"Ed448", SignatureAlgorithm::ed448(), ed448.get(), nullptr, 0},
  };
  for (const Case& c : cases) {
    const Signed s = sign_with(c.key, c.md, c.padding, message);
    EXPECT_TRUE(verify_signature(c.algorithm, as_bytes(s.public_key), as_bytes(message), as_bytes(s.signature)))
        << c.name;
    std::string flipped = s.signature;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
    auto bad = verify_signature(c.algorithm, as_bytes(s.public_key), as_bytes(message), as_bytes(flipped));
    ASSERT_FALSE(bad.has_value()) << c.name;
    EXPECT_EQ(bad.error(), Error::BadSignature) << c.name;
    auto other = verify_signature(c.algorithm, as_bytes(s.public_key), as_bytes(message + "."), as_bytes(s.signature));
    EXPECT_FALSE(other.has_value()) << c.name;
  }
}

TEST(VerifySignature, RsaOutsideTheModulusRangeIsRefused) {
  const PKey small = rsa_key(1024);
  const Signed s = sign_with(small.get(), EVP_sha256(), RSA_PKCS1_PADDING, "m");
  auto r = verify_signature(SignatureAlgorithm::rsa_pkcs1v15(H::Sha256), as_bytes(s.public_key), as_bytes("m"),
                            as_bytes(s.signature));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), Error::BadSignature);
}

TEST(VerifySignature, Ed448Checks) {
  const PKey key = raw_key("ED448");
  const Signed s = sign_with(key.get(), nullptr, 0, "m");
  const auto check = [&](std::string pk, std::string sig) {
    return verify_signature(SignatureAlgorithm::ed448(), as_bytes(pk), as_bytes("m"), as_bytes(sig));
  };
  EXPECT_TRUE(check(s.public_key, s.signature).has_value());
  EXPECT_EQ(check(s.public_key.substr(0, 56), s.signature).error(), Error::InvalidPublicKey);
  EXPECT_EQ(check(s.public_key, s.signature.substr(0, 113)).error(), Error::BadSignature);
  std::string last_one = s.public_key;
  last_one[56] = 0x01;
  EXPECT_EQ(check(last_one, s.signature).error(), Error::InvalidPublicKey);
  std::string big_s = s.signature.substr(0, 57) + std::string(57, '\xFF');
  EXPECT_EQ(check(s.public_key, big_s).error(), Error::BadSignature);
  // y = p (2^448 - 2^224 - 1) is not canonical; y = 1 with the sign bit is
  // x = 0 with a sign (not canonical); y = 1 alone is the neutral point.
  std::string y_is_p(57, '\xFF');
  y_is_p[28] = '\xFE';
  y_is_p[56] = 0;
  EXPECT_EQ(check(y_is_p, s.signature).error(), Error::InvalidPublicKey);
  std::string neutral(57, '\0');
  neutral[0] = 1;
  std::string signed_zero = neutral;
  signed_zero[56] = '\x80';
  EXPECT_EQ(check(signed_zero, s.signature).error(), Error::InvalidPublicKey);
  EXPECT_EQ(check(neutral, s.signature).error(), Error::BadSignature);  // a point, but not the signer
  // About half of all y values have no x: some small y must be refused.
  int refused = 0;
  for (int y = 2; y < 12; ++y) {
    std::string candidate(57, '\0');
    candidate[0] = static_cast<char>(y);
    if (!check(candidate, s.signature).has_value() && check(candidate, s.signature).error() == Error::InvalidPublicKey) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, 10);
  // An R that is not a point is a bad signature.
  std::string bad_r = s.signature;
  std::fill(bad_r.begin(), bad_r.begin() + 57, '\xFF');
  bad_r[56] = 0;
  EXPECT_EQ(check(s.public_key, bad_r).error(), Error::BadSignature);
}

}  // namespace
}  // namespace generic::crypto
