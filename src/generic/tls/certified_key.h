// A certificate chain and the signing key of its private key, loaded from
// the PEM texts the registry stores. The key text's first private key block
// (PKCS #1 RSA, SEC 1 EC or PKCS #8) is used; other blocks are skipped. The
// key is read before the certificates, so its faults are reported first.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct evp_pkey_st;  // the TLS library's key type

namespace generic::tls {

struct CertifiedKey {
  std::vector<std::vector<std::uint8_t>> certificates;  // DER, in text order
  std::shared_ptr<evp_pkey_st> signing_key;
};

// The pair, or "Failed to read private key PEM: {}", "No private keys
// found.", "Failed to read certificates: {}", "No certificates found." or
// "Failed to sign certificate: {}".
std::expected<CertifiedKey, std::string> build_certificate_key(std::string_view certificate_pem,
                                                            std::string_view private_key_pem);

}  // namespace generic::tls
