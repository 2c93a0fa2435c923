// Self-signed fallback certificates: the names (in ASCII form) are in the
// certificate and the key signs.
#include "generic/tls/self_signed.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace generic::tls {
namespace {

TEST(SelfSignedCertificate, CarriesEveryNameInAsciiForm) {
  auto key = self_signed_certified_key({"mx.example.org", "b\xC3\xBC" "cher.example"});
  ASSERT_TRUE(key) << key.error();
  ASSERT_EQ(key->certificates.size(), 1u);
  EXPECT_TRUE(key->signing_key);
  const unsigned char* p = key->certificates[0].data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(key->certificates[0].size()));
  ASSERT_TRUE(cert);
  EXPECT_EQ(X509_check_host(cert, "mx.example.org", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_host(cert, "xn--bcher-kva.example", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_host(cert, "other.example", 0, 0, nullptr), 0);
  X509_free(cert);
}

TEST(SelfSignedCertificate, MunchenInAsciiForm) {
  auto key = self_signed_certified_key({"m\xC3\xBCnchen.example"});
  ASSERT_TRUE(key) << key.error();
  const unsigned char* p = key->certificates[0].data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(key->certificates[0].size()));
  ASSERT_TRUE(cert);
  EXPECT_EQ(X509_check_host(cert, "xn--mnchen-3ya.example", 0, 0, nullptr), 1);
  X509_free(cert);
}

}  // namespace
}  // namespace generic::tls
