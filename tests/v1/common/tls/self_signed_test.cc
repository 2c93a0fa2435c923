// Self-signed fallback certificates: the names (in ASCII form) are in the
// certificate and the key signs.
#include "v1/common/tls/self_signed.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace v1::common::tls {
namespace {

TEST(SelfSignedCertificate, CarriesEveryNameInAsciiForm) {
  auto key = build_self_signed_certificate({"mx.example.org", "b\xC3\xBC" "cher.example"});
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

}  // namespace
}  // namespace v1::common::tls
