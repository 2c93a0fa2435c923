#include "v1/common/config/oauth_config.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fmt/format.h>

#include <span>
#include <vector>

#include "platform/codec/base64.h"
#include "platform/hash/blake3.h"
#include "platform/json/json.h"
#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/oauth_text.h"
#include "v1/common/config/signing_key.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/oauth.h"
#include "v1/registry/utils/secret/secret_key.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
namespace secret = v1::registry::utils::secret;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

enum class OidcFamily { Ec, Rsa, Hmac };

struct OidcAlgorithm {
  const char* name;
  OidcFamily family;
  const char* curve;  // EC only
};

// By JwtSignatureAlgorithm number.
constexpr OidcAlgorithm kOidcAlgorithms[] = {
    {"ES256", OidcFamily::Ec, "P-256"}, {"ES384", OidcFamily::Ec, "P-384"}, {"PS256", OidcFamily::Rsa, nullptr},
    {"PS384", OidcFamily::Rsa, nullptr}, {"PS512", OidcFamily::Rsa, nullptr}, {"RS256", OidcFamily::Rsa, nullptr},
    {"RS384", OidcFamily::Rsa, nullptr}, {"RS512", OidcFamily::Rsa, nullptr}, {"HS256", OidcFamily::Hmac, nullptr},
    {"HS384", OidcFamily::Hmac, nullptr}, {"HS512", OidcFamily::Hmac, nullptr}};
constexpr std::uint16_t kHs256 = 8;

std::string oidc_library_reason(std::string_view fallback) {
  const unsigned long e = ERR_peek_last_error();
  const char* reason = e ? ERR_reason_error_string(e) : nullptr;
  ERR_clear_error();
  return reason ? reason : std::string(fallback);
}

void oidc_wipe(std::string& text) {
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

void record_oidc_problem(Bootstrap& context, std::string message) {
  context.push_issue(
      v1::store::registry::MessageIssue{kSingletonId, ObjectType(schema::OidcProvider::kKind), std::move(message)});
}

std::string base64url(std::string_view bytes) {
  std::string text = platform::codec::base64_encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

std::string bignum_bytes(const BIGNUM* n) {
  std::string out(std::size_t(BN_num_bytes(n)), '\0');
  BN_bn2bin(n, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// The public half of a private key, as a key of its own.
std::shared_ptr<EVP_PKEY> public_half(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int len = i2d_PUBKEY(key, &der);
  if (len <= 0) {
    ERR_clear_error();
    return nullptr;
  }
  const unsigned char* p = der;
  EVP_PKEY* pub = d2i_PUBKEY(nullptr, &p, len);
  OPENSSL_free(der);
  ERR_clear_error();
  return pub ? std::shared_ptr<EVP_PKEY>(pub, EVP_PKEY_free) : nullptr;
}

// The JWK members of an EC public key: curve, x and y.
std::optional<platform::json::Json> ec_jwk_members(EVP_PKEY* key, const char* curve) {
  unsigned char point[200];
  std::size_t len = 0;
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &len) != 1 || len < 3 ||
      point[0] != 0x04 || len % 2 == 0) {
    ERR_clear_error();
    return std::nullopt;
  }
  const std::size_t half = (len - 1) / 2;
  platform::json::Json out = platform::json::Json::object();
  out["kty"] = "EC";
  out["crv"] = curve;
  out["x"] = base64url(std::string_view(reinterpret_cast<const char*>(point + 1), half));
  out["y"] = base64url(std::string_view(reinterpret_cast<const char*>(point + 1 + half), half));
  return out;
}

struct PemKeyBlock {
  std::string label;
  std::vector<unsigned char> der;
};

// The first block of `text` labelled PRIVATE KEY or RSA PRIVATE KEY.
std::expected<PemKeyBlock, std::string> first_rsa_key_block(std::string_view text) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), int(text.size())), BIO_free);
  ERR_clear_error();
  bool any = false;
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long len = 0;
    if (!bio || PEM_read_bio(bio.get(), &name, &header, &data, &len) != 1) {
      const unsigned long e = ERR_peek_last_error();
      ERR_clear_error();
      if (ERR_GET_LIB(e) == ERR_LIB_PEM && ERR_GET_REASON(e) == PEM_R_NO_START_LINE) {
        if (any) return std::unexpected("No usable RSA private key found in PEM");
        return std::unexpected("Failed to read private key PEM: no PEM block found");
      }
      return std::unexpected("Failed to read private key PEM: malformed PEM text");
    }
    any = true;
    PemKeyBlock block{name, {}};
    const bool wanted = (block.label == "PRIVATE KEY" || block.label == "RSA PRIVATE KEY") &&
                        (header == nullptr || header[0] == '\0');
    if (wanted) block.der.assign(data, data + len);
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_clear_free(data, std::size_t(len));
    if (wanted) return block;
  }
}

}  // namespace

std::expected<RsaSigningKey, std::string> load_rsa_signing_key(std::string_view pem) {
  auto block = first_rsa_key_block(pem);
  if (!block) return std::unexpected(block.error());
  const bool pkcs8 = block->label == "PRIVATE KEY";
  const unsigned char* p = block->der.data();
  EVP_PKEY* raw = nullptr;
  if (pkcs8) {
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, long(block->der.size())), PKCS8_PRIV_KEY_INFO_free);
    raw = info ? EVP_PKCS82PKEY(info.get()) : nullptr;
  } else {
    raw = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, long(block->der.size()));
  }
  OPENSSL_cleanse(block->der.data(), block->der.size());
  const char* form = pkcs8 ? "PKCS8" : "PKCS1";
  if (raw == nullptr)
    return std::unexpected(fmt::format("Failed to parse {} RSA key: {}", form, oidc_library_reason("malformed key")));
  std::shared_ptr<EVP_PKEY> key(raw, EVP_PKEY_free);
  if (EVP_PKEY_get_base_id(raw) != EVP_PKEY_RSA)
    return std::unexpected(fmt::format("Failed to parse {} RSA key: not an RSA key", form));
  const int bits = EVP_PKEY_get_bits(raw);
  if (bits < 2048 || bits > 8192)
    return std::unexpected(fmt::format("RSA key modulus is {} bits, expected between 2048 and 8192", bits));
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (EVP_PKEY_get_bn_param(raw, OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
      EVP_PKEY_get_bn_param(raw, OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
    BN_free(n);
    BN_free(e);
    return std::unexpected(fmt::format("Failed to encode RSA key as PKCS1: {}", oidc_library_reason("no public part")));
  }
  RsaSigningKey out{std::move(key), bignum_bytes(n), bignum_bytes(e)};
  BN_free(n);
  BN_free(e);
  return out;
}

OAuthConfig parse_oauth(Bootstrap& context) {
  const auto provider = read_singleton<schema::OidcProvider>(context);
  const bool recovery = context.node().recovery_mode;
  OAuthConfig out;

  std::uint16_t index = provider.signatureAlgorithm < std::size(kOidcAlgorithms) ? provider.signatureAlgorithm : kHs256;
  const OidcAlgorithm& wanted = kOidcAlgorithms[index];
  out.algorithm = wanted.name;

  // The signature key text.
  std::string signature_text;
  auto resolved = secret::resolve_text(provider.signatureKey);
  if (!resolved) {
    record_oidc_problem(context, resolved.error());
  } else {
    signature_text = std::move(*resolved).take();
    if (signature_text.empty() && wanted.family == OidcFamily::Hmac && !recovery)
      record_oidc_problem(context, "OIDC signature key is empty, using a random key");
  }
  platform::json::Json keys = platform::json::Json::array();
  if (wanted.family == OidcFamily::Hmac) {
    out.hmac_secret = signature_text.empty() ? random_secret_text() : signature_text;
  } else {
    std::optional<platform::json::Json> jwk;
    std::string problem;
    if (!resolved) {
      problem = resolved.error();
    } else if (wanted.family == OidcFamily::Ec) {
      auto key = load_ecdsa_signing_key(signature_text);
      if (key && key->algorithm != wanted.name) key = std::unexpected("No usable ECDSA private key found in PEM");
      if (key) {
        out.private_key = key->key;
        jwk = ec_jwk_members(key->key.get(), wanted.curve);
        if (!jwk) problem = "Failed to read the ECDSA public key";
      } else {
        problem = key.error();
      }
    } else {
      auto key = load_rsa_signing_key(signature_text);
      if (key) {
        out.private_key = key->key;
        jwk = platform::json::Json::object();
        (*jwk)["kty"] = "RSA";
        (*jwk)["n"] = base64url(key->modulus);
        (*jwk)["e"] = base64url(key->exponent);
      } else {
        problem = key.error();
      }
    }
    if (!jwk) {
      out.private_key = nullptr;
      auto temporary = generate_temporary_signing_key();
      if (temporary) {
        record_oidc_problem(context, fmt::format("{}; using a temporary ES256 signing key", problem));
        out.algorithm = "ES256";
        out.private_key = temporary->key;
        jwk = ec_jwk_members(temporary->key.get(), "P-256");
      } else {
        record_oidc_problem(context, fmt::format("{}; failed to generate a temporary signing key ({}), using a "
                                                 "random HS256 key",
                                                 problem, temporary.error()));
        out.algorithm = "HS256";
        out.hmac_secret = random_secret_text();
      }
    }
    if (jwk && out.private_key) {
      (*jwk)["use"] = "sig";
      (*jwk)["alg"] = out.algorithm;
      (*jwk)["kid"] = "default";
      keys.push_back(std::move(*jwk));
      out.verification_key = public_half(out.private_key.get());
    }
  }
  oidc_wipe(signature_text);
  platform::json::Json set = platform::json::Json::object();
  set["keys"] = std::move(keys);
  if (auto body = platform::json::serialize(set)) out.jwks_body = std::move(*body);

  // The encryption key text and what is derived from it.
  auto encryption = secret::resolve_key(provider.encryptionKey);
  if (!encryption) {
    record_oidc_problem(context, encryption.error());
  } else {
    out.encryption_key = std::move(*encryption).take();
    if (out.encryption_key.empty() && !recovery)
      record_oidc_problem(context, "OAuth encryption key is empty, using a random key");
  }
  if (out.encryption_key.empty()) out.encryption_key = random_secret_text();
  const std::span<const std::uint8_t> material(reinterpret_cast<const std::uint8_t*>(out.encryption_key.data()),
                                               out.encryption_key.size());
  out.token_cipher = derive_token_key(material);
  const auto nonce = platform::hash::blake3_derive_key(kNonceKeyContext, material);
  std::copy(nonce.begin(), nonce.end(), out.nonce_key.begin());

  out.user_code_expiry = provider.userCodeExpiry.seconds;
  out.auth_code_expiry = provider.authCodeExpiry.seconds;
  out.access_token_expiry = provider.accessTokenExpiry.seconds;
  out.refresh_token_expiry = provider.refreshTokenExpiry.seconds;
  out.id_token_expiry = provider.idTokenExpiry.seconds;
  out.client_metadata_documents = provider.clientMetadataDocuments;
  return out;
}

}  // namespace v1::common::config
