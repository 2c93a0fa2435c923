#include "generic/tls/certified_key.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fmt/format.h>
#include <functional>
#include <optional>

namespace generic::tls {
namespace {

struct Block {
  std::string label;
  std::vector<std::uint8_t> der;
};

std::string library_reason() {
  unsigned long e = ERR_peek_last_error();
  const char* reason = e ? ERR_reason_error_string(e) : nullptr;
  ERR_clear_error();
  return reason ? reason : "unknown error";
}

// Reads every PEM block; a block that does not decode is an error.
std::expected<std::vector<Block>, std::string> read_blocks(std::string_view text) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), int(text.size())), BIO_free);
  std::vector<Block> blocks;
  ERR_clear_error();
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long len = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &len) != 1) {
      unsigned long e = ERR_peek_last_error();
      if (ERR_GET_LIB(e) == ERR_LIB_PEM && ERR_GET_REASON(e) == PEM_R_NO_START_LINE) {
        ERR_clear_error();
        return blocks;
      }
      return std::unexpected(library_reason());
    }
    blocks.push_back({name, std::vector<std::uint8_t>(data, data + len)});
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
  }
}

// The key of a private key block, or nothing for another label.
std::optional<std::expected<EVP_PKEY*, std::string>> private_key(const Block& b) {
  const unsigned char* p = b.der.data();
  const long n = long(b.der.size());
  EVP_PKEY* key = nullptr;
  if (b.label == "PRIVATE KEY") {
    key = d2i_AutoPrivateKey(nullptr, &p, n);
  } else if (b.label == "RSA PRIVATE KEY") {
    key = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, n);
  } else if (b.label == "EC PRIVATE KEY") {
    key = d2i_PrivateKey(EVP_PKEY_EC, nullptr, &p, n);
  } else {
    return std::nullopt;
  }
  if (!key) return std::unexpected("failed to parse private key as RSA, ECDSA, or EdDSA: " + library_reason());
  return key;
}

// Whether the TLS layer signs with this key: RSA, ECDSA on P-256/P-384/P-521, Ed25519.
bool supported(EVP_PKEY* key) {
  switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA: case EVP_PKEY_ED25519: return true;
    case EVP_PKEY_EC: {
      char group[64] = {};
      std::size_t len = 0;
      if (EVP_PKEY_get_group_name(key, group, sizeof group, &len) != 1) return false;
      std::string_view g(group, len);
      return g == "prime256v1" || g == "secp384r1" || g == "secp521r1";
    }
    default: return false;
  }
}

}  // namespace

std::expected<CertifiedKey, std::string> build_certificate_key(std::string_view certificate_pem,
                                                            std::string_view private_key_pem) {
  auto key_blocks = read_blocks(private_key_pem);
  if (!key_blocks) return std::unexpected(fmt::format("Failed to read private key PEM: {}", key_blocks.error()));
  std::optional<std::expected<EVP_PKEY*, std::string>> key;
  for (const Block& b : *key_blocks)
    if ((key = private_key(b))) break;
  if (!key) return std::unexpected(std::string("No private keys found."));

  std::shared_ptr<EVP_PKEY> owned(key->value_or(nullptr), EVP_PKEY_free);
  auto cert_blocks = read_blocks(certificate_pem);
  if (!cert_blocks) return std::unexpected(fmt::format("Failed to read certificates: {}", cert_blocks.error()));
  CertifiedKey out;
  for (Block& b : *cert_blocks)
    if (b.label == "CERTIFICATE") out.certificates.push_back(std::move(b.der));
  if (out.certificates.empty()) return std::unexpected(std::string("No certificates found."));

  if (!*key) return std::unexpected(fmt::format("Failed to sign certificate: {}", key->error()));
  if (!supported(owned.get()))
    return std::unexpected(std::string("Failed to sign certificate: failed to parse private key as RSA, ECDSA, or EdDSA"));
  out.signing_key = std::move(owned);
  return out;
}

}  // namespace generic::tls
