// The OAuth and OpenID Connect settings: token lifetimes, the key that seals
// OAuth tokens and derives refresh-token nonces, and the key that signs
// OpenID Connect tokens with the key set the server publishes. Every
// problem is recorded against the OidcProvider singleton and replaced by a
// generated key; the record is always complete. No secret is put into a
// recorded message.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "v1/common/config/token_key.h"

struct evp_pkey_st;  // the crypto library's key type

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

struct OAuthConfig {
  // The token signing key: `hmac_secret` for the HS algorithms, otherwise
  // `private_key` (EC or RSA).
  std::string hmac_secret;
  std::shared_ptr<evp_pkey_st> private_key;
  // Verifies the server's own tokens: the public part of `private_key`
  // (nothing for HMAC, which verifies with `hmac_secret`).
  std::shared_ptr<evp_pkey_st> verification_key;
  std::string algorithm;  // the JWT name in use ("HS256", "ES256", ...)
  std::optional<TokenCipher> token_cipher;
  std::array<std::uint8_t, 32> nonce_key{};
  std::string encryption_key;  // the key text the two above come from
  std::string jwks_body;       // {"keys":[...]}
  std::string jwks_content_type = "application/json";
  std::uint64_t user_code_expiry = 0, auth_code_expiry = 0, access_token_expiry = 0, refresh_token_expiry = 0,
                id_token_expiry = 0;  // whole seconds
  std::uint16_t client_metadata_documents = 0;  // OAuthClientMetadataPolicy number
};

OAuthConfig parse_oauth(v1::store::registry::Bootstrap& context);

// An RSA private key read from the first PKCS #8 ("PRIVATE KEY") or PKCS #1
// ("RSA PRIVATE KEY") block of a PEM text, with its public modulus and
// exponent (big-endian, no leading zero bytes). Keys whose modulus is not
// 2048 to 8192 bits long are refused.
struct RsaSigningKey {
  std::shared_ptr<evp_pkey_st> key;
  std::string modulus, exponent;
};
std::expected<RsaSigningKey, std::string> load_rsa_signing_key(std::string_view pem);

// The 32-byte derivation context of the refresh-token nonce key.
inline constexpr char kNonceKeyContext[] = "tarnwick oauth refresh nonce key";
static_assert(sizeof(kNonceKeyContext) == 33);

}  // namespace v1::common::config
