#include "generic/tls/certified_key.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace generic::tls {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key ec_key() { return Key(EVP_EC_gen("P-256"), EVP_PKEY_free); }

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, std::size_t(n));
  BIO_free(bio);
  return out;
}

std::string pkcs8_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  return bio_text(bio);
}

std::string sec1_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  return bio_text(bio);
}

std::string certificate_pem(EVP_PKEY* key, long serial) {
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  X509_free(cert);
  return bio_text(bio);
}

TEST(CertifiedKey, LoadsChainAndKey) {
  Key key = ec_key();
  const std::string cert1 = certificate_pem(key.get(), 1);
  const std::string cert2 = certificate_pem(key.get(), 2);
  // A private key block before the certificates is skipped; both certificates are kept.
  auto loaded = build_certificate_key(pkcs8_pem(key.get()) + cert1 + cert2, cert1 + pkcs8_pem(key.get()));
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(loaded->certificates.size(), 2u);
  EXPECT_EQ(EVP_PKEY_eq(loaded->signing_key.get(), key.get()), 1);
}

TEST(CertifiedKey, FirstOfTwoKeysIsUsed) {
  Key first = ec_key();
  Key second = ec_key();
  auto loaded = build_certificate_key(certificate_pem(first.get(), 1), sec1_pem(first.get()) + pkcs8_pem(second.get()));
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(EVP_PKEY_eq(loaded->signing_key.get(), first.get()), 1);
}

TEST(CertifiedKey, Errors) {
  Key key = ec_key();
  const std::string cert = certificate_pem(key.get(), 1);
  const std::string pem = pkcs8_pem(key.get());
  struct Case {
    std::string certs, key;
    const char* error;
  };
  const Case cases[] = {
      {"", "", "No private keys found."},
      {cert, cert, "No private keys found."},
      {"", pem, "No certificates found."},
      {cert, "-----BEGIN PRIVATE KEY-----\n!!!!\n-----END PRIVATE KEY-----\n", "Failed to read private key PEM: "},
      {"-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n", pem, "Failed to read certificates: "},
      {cert, "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n", "Failed to sign certificate: "},
  };
  for (const Case& c : cases) {
    auto loaded = build_certificate_key(c.certs, c.key);
    ASSERT_FALSE(loaded.has_value()) << c.error;
    EXPECT_TRUE(loaded.error().starts_with(c.error)) << loaded.error();
  }
}

}  // namespace
}  // namespace generic::tls
