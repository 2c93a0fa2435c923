#include "v1/common/config/signing_key.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace v1::common::config {
namespace {

// Signs `message` with ECDSA over SHA-256 and checks the signature with the
// same key.
bool signs_and_verifies(EVP_PKEY* key) {
  const std::string message = "header.payload";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sign(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t len = 0;
  if (EVP_DigestSignInit(sign.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(sign.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    return false;
  std::vector<unsigned char> signature(len);
  if (EVP_DigestSign(sign.get(), signature.data(), &len, reinterpret_cast<const unsigned char*>(message.data()),
                     message.size()) != 1)
    return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> verify(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  return EVP_DigestVerifyInit(verify.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
         EVP_DigestVerify(verify.get(), signature.data(), len, reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

// A PEM text of `key`: PKCS #8 or the SEC 1 ("traditional") form.
std::string pem_of(EVP_PKEY* key, bool pkcs8) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (pkcs8) {
    PEM_write_bio_PKCS8PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  } else {
    PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  }
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, std::size_t(len));
}

TEST(SigningKey, TemporaryKeySignsWithEs256) {
  auto a = generate_temporary_signing_key();
  auto b = generate_temporary_signing_key();
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(a->algorithm, "ES256");
  EXPECT_EQ(EVP_PKEY_get_base_id(a->key.get()), EVP_PKEY_EC);
  EXPECT_EQ(EVP_PKEY_get_bits(a->key.get()), 256);
  EXPECT_TRUE(signs_and_verifies(a->key.get()));
  EXPECT_NE(EVP_PKEY_eq(a->key.get(), b->key.get()), 1);
}

TEST(SigningKey, LoadsPkcs8AndSec1Blocks) {
  struct Case {
    const char* curve;
    bool pkcs8;
    const char* algorithm;
  };
  const Case cases[] = {{"P-256", true, "ES256"}, {"P-256", false, "ES256"}, {"P-384", true, "ES384"},
                        {"P-521", false, "ES512"}};
  for (const Case& c : cases) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pair(EVP_EC_gen(c.curve), EVP_PKEY_free);
    ASSERT_TRUE(pair);
    const std::string pem = "a certificate could come first\n" + pem_of(pair.get(), c.pkcs8);
    auto key = load_ecdsa_signing_key(pem);
    ASSERT_TRUE(key) << c.curve << ": " << key.error();
    EXPECT_EQ(key->algorithm, c.algorithm);
    EXPECT_EQ(EVP_PKEY_eq(key->key.get(), pair.get()), 1) << c.curve;
  }
}

TEST(SigningKey, LoaderErrors) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> rsa(EVP_RSA_gen(2048), EVP_PKEY_free);
  ASSERT_TRUE(rsa);
  struct Case {
    std::string pem;
    std::string error;  // the text's beginning
  };
  const Case cases[] = {
      {"", "Failed to read private key PEM: no private key found"},
      {"-----BEGIN PRIVATE KEY-----\n!!!!\n-----END PRIVATE KEY-----\n", "Failed to read private key PEM: "},
      {"-----BEGIN ENCRYPTED PRIVATE KEY-----\nAAAA\n-----END ENCRYPTED PRIVATE KEY-----\n",
       "Failed to read private key PEM: encrypted private keys are not supported"},
      {"-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", "Failed to parse PKCS8 ECDSA key: "},
      {"-----BEGIN EC PRIVATE KEY-----\nAAAA\n-----END EC PRIVATE KEY-----\n", "Failed to parse SEC1 ECDSA key: "},
      {pem_of(rsa.get(), true), "Failed to parse PKCS8 ECDSA key: not an elliptic-curve key"},
  };
  for (const Case& c : cases) {
    auto key = load_ecdsa_signing_key(c.pem);
    ASSERT_FALSE(key) << c.error;
    EXPECT_EQ(key.error().substr(0, c.error.size()), c.error);
  }
}

}  // namespace
}  // namespace v1::common::config
