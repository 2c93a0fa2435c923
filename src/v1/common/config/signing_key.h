// The ECDSA key that signs OpenID Connect tokens: loaded from a stored PEM
// text (a PKCS #8 "PRIVATE KEY" block or a SEC 1 "EC PRIVATE KEY" block;
// encrypted keys are refused), or made afresh on the P-256 curve when the
// configured key cannot be used.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

struct evp_pkey_st;  // the crypto library's key type

namespace v1::common::config {

struct SigningKey {
  std::shared_ptr<evp_pkey_st> key;
  // The token signature algorithm of the key's curve: "ES256" (P-256),
  // "ES384" (P-384) or "ES512" (P-521).
  std::string algorithm;
};

// The key of the first private key block of `pem`, or "Failed to read
// private key PEM: {}", "Failed to parse PKCS8 ECDSA key: {}", "Failed to
// parse SEC1 ECDSA key: {}" or "Failed to convert SEC1 ECDSA key to PKCS8: {}".
std::expected<SigningKey, std::string> load_ecdsa_signing_key(std::string_view pem);

// A new P-256 key (ES256), passed through the loader as a PKCS #8 PEM text;
// "Failed to generate ECDSA key: {}" when no key pair can be made. The
// private key bytes are overwritten before their buffers are released.
std::expected<SigningKey, std::string> generate_temporary_signing_key();

}  // namespace v1::common::config
