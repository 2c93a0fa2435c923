#include "v1/common/config/signing_key.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <fmt/format.h>
#include <vector>

#include "platform/codec/base64.h"

namespace v1::common::config {
namespace {

using Der = std::vector<std::uint8_t>;
using Pkcs8 = std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)>;

std::string library_reason(std::string_view fallback) {
  const unsigned long e = ERR_peek_last_error();
  const char* reason = e ? ERR_reason_error_string(e) : nullptr;
  ERR_clear_error();
  return reason ? reason : std::string(fallback);
}

// Overwrites a buffer of key bytes, spare capacity included.
void wipe(Der& der) {
  der.resize(der.capacity());
  OPENSSL_cleanse(der.data(), der.size());
  der.clear();
}

void wipe(std::string& text) {
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

struct PemBlock {
  std::string label;
  bool encrypted = false;
  Der der;
};

// The first private key block of the text.
std::expected<PemBlock, std::string> first_private_key_block(std::string_view text) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), int(text.size())), BIO_free);
  ERR_clear_error();
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long len = 0;
    if (!bio || PEM_read_bio(bio.get(), &name, &header, &data, &len) != 1) {
      const unsigned long e = ERR_peek_last_error();
      if (ERR_GET_LIB(e) == ERR_LIB_PEM && ERR_GET_REASON(e) == PEM_R_NO_START_LINE) {
        ERR_clear_error();
        return std::unexpected("no private key found");
      }
      return std::unexpected(library_reason("malformed PEM text"));
    }
    PemBlock block{name, header != nullptr && header[0] != '\0', {}};
    const bool wanted = block.label == "PRIVATE KEY" || block.label == "EC PRIVATE KEY" ||
                        block.label == "ENCRYPTED PRIVATE KEY";
    if (wanted) block.der.assign(data, data + len);
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_clear_free(data, std::size_t(len));
    if (!wanted) continue;
    if (block.label == "ENCRYPTED PRIVATE KEY") block.encrypted = true;
    if (block.encrypted) {
      wipe(block.der);
      return std::unexpected("encrypted private keys are not supported");
    }
    return block;
  }
}

std::string algorithm_of(const EVP_PKEY* key) {
  char curve[64] = {};
  std::size_t len = 0;
  if (EVP_PKEY_get_utf8_string_param(key, "group", curve, sizeof curve, &len) != 1) return {};
  const std::string_view name(curve, len);
  if (name == "prime256v1" || name == "P-256") return "ES256";
  if (name == "secp384r1" || name == "P-384") return "ES384";
  if (name == "secp521r1" || name == "P-521") return "ES512";
  return {};
}

std::expected<SigningKey, std::string> from_pkcs8(const Der& der) {
  const unsigned char* p = der.data();
  Pkcs8 info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, long(der.size())), PKCS8_PRIV_KEY_INFO_free);
  EVP_PKEY* raw = info ? EVP_PKCS82PKEY(info.get()) : nullptr;
  if (raw == nullptr) return std::unexpected(fmt::format("Failed to parse PKCS8 ECDSA key: {}", library_reason("malformed key")));
  std::shared_ptr<EVP_PKEY> key(raw, EVP_PKEY_free);
  if (EVP_PKEY_get_base_id(raw) != EVP_PKEY_EC)
    return std::unexpected("Failed to parse PKCS8 ECDSA key: not an elliptic-curve key");
  std::string algorithm = algorithm_of(raw);
  if (algorithm.empty()) return std::unexpected("Failed to parse PKCS8 ECDSA key: unsupported curve");
  return SigningKey{std::move(key), std::move(algorithm)};
}

// The PKCS #8 form of a key.
std::expected<Der, std::string> pkcs8_der(EVP_PKEY* key) {
  Pkcs8 info(EVP_PKEY2PKCS8(key), PKCS8_PRIV_KEY_INFO_free);
  const int len = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), nullptr) : -1;
  if (len <= 0) return std::unexpected(library_reason("cannot encode the key"));
  Der der(std::size_t(len), 0);
  unsigned char* out = der.data();
  if (i2d_PKCS8_PRIV_KEY_INFO(info.get(), &out) != len) {
    wipe(der);
    return std::unexpected(library_reason("cannot encode the key"));
  }
  return der;
}

std::expected<SigningKey, std::string> from_sec1(const Der& der) {
  const unsigned char* p = der.data();
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_PrivateKey(EVP_PKEY_EC, nullptr, &p, long(der.size())),
                                                          EVP_PKEY_free);
  if (!key) return std::unexpected(fmt::format("Failed to parse SEC1 ECDSA key: {}", library_reason("malformed key")));
  auto pkcs8 = pkcs8_der(key.get());
  if (!pkcs8) return std::unexpected(fmt::format("Failed to convert SEC1 ECDSA key to PKCS8: {}", pkcs8.error()));
  auto loaded = from_pkcs8(*pkcs8);
  wipe(*pkcs8);
  return loaded;
}

}  // namespace

std::expected<SigningKey, std::string> load_ecdsa_signing_key(std::string_view pem) {
  auto block = first_private_key_block(pem);
  if (!block) return std::unexpected(fmt::format("Failed to read private key PEM: {}", block.error()));
  auto key = block->label == "PRIVATE KEY" ? from_pkcs8(block->der) : from_sec1(block->der);
  wipe(block->der);
  return key;
}

std::expected<SigningKey, std::string> generate_temporary_signing_key() {
  ERR_clear_error();
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pair(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!pair) return std::unexpected(fmt::format("Failed to generate ECDSA key: {}", library_reason("key generation failed")));
  auto der = pkcs8_der(pair.get());
  if (!der) return std::unexpected(fmt::format("Failed to generate ECDSA key: {}", der.error()));

  std::string body = platform::codec::base64_encode(
      std::string_view(reinterpret_cast<const char*>(der->data()), der->size()));
  wipe(*der);
  std::string pem;
  pem.reserve(body.size() + body.size() / 64 + 64);  // no reallocation leaves a copy behind
  pem = "-----BEGIN PRIVATE KEY-----\n";
  for (std::size_t at = 0; at < body.size(); at += 64) {
    pem.append(body, at, 64);
    pem.push_back('\n');
  }
  pem += "-----END PRIVATE KEY-----\n";
  wipe(body);
  auto key = load_ecdsa_signing_key(pem);
  wipe(pem);
  return key;
}

}  // namespace v1::common::config
