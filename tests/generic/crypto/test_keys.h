// Keys, certificates and OpenPGP packets made in the tests with OpenSSL.
// Nothing here is a sample key from elsewhere: every key is generated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <map>
#include <memory>
#include <mutex>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/codec/base64.h"
#include "generic/crypto/bytes.h"

namespace generic::crypto::test_support {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

inline PKey generated_key(const char* name, const char* group, int bits) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, name, nullptr);
  EVP_PKEY_keygen_init(ctx);
  if (group != nullptr) {
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("group", const_cast<char*>(group), 0),
                           OSSL_PARAM_construct_end()};
    EVP_PKEY_CTX_set_params(ctx, params);
  }
  if (bits != 0) EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits);
  EVP_PKEY* key = nullptr;
  EVP_PKEY_generate(ctx, &key);
  EVP_PKEY_CTX_free(ctx);
  return adopt_pkey(key);
}

// Generated keys; RSA keys of one size are made once per test run.
inline PKey rsa_key(int bits) {
  static std::map<int, PKey> cache;
  static std::mutex lock;
  std::lock_guard guard(lock);
  auto& key = cache[bits];
  if (!key) key = generated_key("RSA", nullptr, bits);
  return key;
}

inline PKey ec_key(const char* group) { return generated_key("EC", group, 0); }
// "ED25519", "ED448", "X25519", "X448"
inline PKey raw_key(const char* name) { return generated_key(name, nullptr, 0); }

inline std::string raw_public(EVP_PKEY* key) {
  std::size_t n = 0;
  EVP_PKEY_get_raw_public_key(key, nullptr, &n);
  std::string out(n, '\0');
  EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &n);
  return out;
}

inline std::string ec_point(EVP_PKEY* key) {
  std::size_t n = 0;
  EVP_PKEY_get_octet_string_param(key, "encoded-pub-key", nullptr, 0, &n);
  std::string out(n, '\0');
  EVP_PKEY_get_octet_string_param(key, "encoded-pub-key", reinterpret_cast<unsigned char*>(out.data()), n, &n);
  return out;
}

inline std::string bio_contents(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(n));
}

inline std::string pem_private_key(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  return bio_contents(bio.get());
}

inline std::string pem(std::string_view label, std::string_view der) {
  std::string b64 = platform::codec::base64_encode(der);
  std::string out = "-----BEGIN " + std::string(label) + "-----\n";
  for (std::size_t i = 0; i < b64.size(); i += 64) out += b64.substr(i, 64) + "\n";
  out += "-----END " + std::string(label) + "-----\n";
  return out;
}

// The DER of a PEM text's first block.
inline std::string base64_decoded_pem(std::string_view text) {
  const std::size_t start = text.find('\n') + 1;
  const std::size_t end = text.find("-----END");
  std::string b64;
  for (char c : text.substr(start, end - start)) {
    if (c != '\n' && c != '\r') b64 += c;
  }
  return platform::codec::base64_decode(b64).value_or("");
}

// A certificate made to measure; extension texts are OpenSSL's
// configuration syntax, empty for none.
struct CertSpec {
  EVP_PKEY* key = nullptr;
  EVP_PKEY* signer = nullptr;  // self-signed when null
  long serial = 1;
  long version = 2;  // 0 writes no [0] version element
  std::int64_t not_before = 0;  // seconds since 1970
  std::int64_t not_after = 0;
  std::string key_usage;
  std::string extended_key_usage;
  std::string basic_constraints;
  std::string subject_alt_name;
  std::string subject_email;
  std::string smime_capabilities;  // the DER of the extension value, empty for none
  struct RawExtension {
    std::string oid;  // dotted
    bool critical = false;
    std::string value;  // DER of the extension value
  };
  std::vector<RawExtension> raw_extensions;
};

inline void add_raw_extension(X509* cert, ASN1_OBJECT* oid, bool critical, const std::string& value) {
  ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(octets, reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
  X509_EXTENSION* ext = X509_EXTENSION_create_by_OBJ(nullptr, oid, critical ? 1 : 0, octets);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
  ASN1_OCTET_STRING_free(octets);
}

inline void add_text_extension(X509* cert, int nid, const std::string& text) {
  if (text.empty()) return;
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, text.c_str());
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

inline std::string certificate_der(const CertSpec& spec) {
  X509* cert = X509_new();
  X509_set_version(cert, spec.version);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), spec.serial);
  ASN1_TIME_set(X509_getm_notBefore(cert), static_cast<time_t>(spec.not_before));
  ASN1_TIME_set(X509_getm_notAfter(cert), static_cast<time_t>(spec.not_after));
  X509_set_pubkey(cert, spec.key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
  if (!spec.subject_email.empty()) {
    X509_NAME_add_entry_by_NID(name, NID_pkcs9_emailAddress, MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(spec.subject_email.c_str()), -1, -1, 0);
  }
  X509_set_issuer_name(cert, name);
  add_text_extension(cert, NID_key_usage, spec.key_usage);
  add_text_extension(cert, NID_ext_key_usage, spec.extended_key_usage);
  add_text_extension(cert, NID_basic_constraints, spec.basic_constraints);
  add_text_extension(cert, NID_subject_alt_name, spec.subject_alt_name);
  if (!spec.smime_capabilities.empty()) {
    add_raw_extension(cert, OBJ_nid2obj(NID_SMIMECapabilities), false, spec.smime_capabilities);
  }
  for (const auto& raw : spec.raw_extensions) {
    ASN1_OBJECT* oid = OBJ_txt2obj(raw.oid.c_str(), 1);
    add_raw_extension(cert, oid, raw.critical, raw.value);
    ASN1_OBJECT_free(oid);
  }
  EVP_PKEY* signer = spec.signer != nullptr ? spec.signer : spec.key;
  const bool plain = EVP_PKEY_get_base_id(signer) == EVP_PKEY_ED25519 || EVP_PKEY_get_base_id(signer) == EVP_PKEY_ED448;
  X509_sign(cert, signer, plain ? nullptr : EVP_sha256());
  unsigned char* out = nullptr;
  const int n = i2d_X509(cert, &out);
  std::string der(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
  OPENSSL_free(out);
  X509_free(cert);
  return der;
}

// OpenPGP packets with new-format headers.
inline std::string pgp_packet(std::uint8_t tag, std::string_view body) {
  std::string out(1, static_cast<char>(0xC0 | tag));
  const std::size_t n = body.size();
  if (n < 192) {
    out += static_cast<char>(n);
  } else if (n < 8384) {
    out += static_cast<char>(((n - 192) >> 8) + 192);
    out += static_cast<char>((n - 192) & 0xFF);
  } else {
    out += '\xFF';
    for (int i = 3; i >= 0; --i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  out += body;
  return out;
}

inline std::string mpi(std::string_view magnitude) {
  while (!magnitude.empty() && magnitude[0] == 0) magnitude.remove_prefix(1);
  std::size_t bits = magnitude.size() * 8;
  if (!magnitude.empty()) {
    for (unsigned char top = static_cast<unsigned char>(magnitude[0]); (top & 0x80) == 0; top <<= 1) --bits;
  }
  std::string out;
  out += static_cast<char>(bits >> 8);
  out += static_cast<char>(bits & 0xFF);
  out += magnitude;
  return out;
}

inline std::string bn_param(EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  EVP_PKEY_get_bn_param(key, name, &bn);
  std::string out(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
  BN_free(bn);
  return out;
}

inline std::string rsa_material(EVP_PKEY* key) { return mpi(bn_param(key, "n")) + mpi(bn_param(key, "e")); }

inline std::string be32(std::uint32_t v) {
  std::string out;
  for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

inline std::string v4_key_body(std::uint32_t created, std::uint8_t algorithm, std::string_view material) {
  return std::string(1, '\x04') + be32(created) + static_cast<char>(algorithm) + std::string(material);
}

inline std::string v6_key_body(std::uint32_t created, std::uint8_t algorithm, std::string_view material) {
  return std::string(1, '\x06') + be32(created) + static_cast<char>(algorithm) +
         be32(static_cast<std::uint32_t>(material.size())) + std::string(material);
}

inline std::string framed_v4_key(std::string_view body) {
  std::string out = "\x99";
  out += static_cast<char>(body.size() >> 8);
  out += static_cast<char>(body.size() & 0xFF);
  out += body;
  return out;
}

inline std::string framed_user_id(std::string_view id) { return "\xB4" + be32(static_cast<std::uint32_t>(id.size())) + std::string(id); }

inline std::string sha(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), out, &n, md, nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

inline std::string v4_fingerprint(std::string_view body) { return sha(EVP_sha1(), framed_v4_key(body)); }

struct Subpacket {
  std::uint8_t type;
  std::string body;
};

inline std::string subpacket_area(const std::vector<Subpacket>& list) {
  std::string out;
  for (const Subpacket& sp : list) {
    out += static_cast<char>(sp.body.size() + 1);
    out += static_cast<char>(sp.type);
    out += sp.body;
  }
  return out;
}

inline Subpacket creation_subpacket(std::uint32_t time) { return {2, be32(time)}; }
inline Subpacket issuer_fingerprint_subpacket(std::string_view fp) { return {33, "\x04" + std::string(fp)}; }
inline Subpacket u8_subpacket(std::uint8_t type, std::uint8_t value) { return {type, std::string(1, static_cast<char>(value))}; }
inline Subpacket u32_subpacket(std::uint8_t type, std::uint32_t value) { return {type, be32(value)}; }

// The signature value of `signer` over `data` (hashed with SHA-256 where
// the algorithm hashes) or over `digest` (EdDSA signs the digest).
inline std::string raw_signature(EVP_PKEY* signer, std::string_view data, std::string_view digest, bool over_digest) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestSignInit(ctx, nullptr, over_digest ? nullptr : EVP_sha256(), nullptr, signer);
  const std::string_view input = over_digest ? digest : data;
  std::size_t n = 0;
  EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  std::string out(n, '\0');
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(out.data()), &n, reinterpret_cast<const unsigned char*>(input.data()),
                 input.size());
  out.resize(n);
  EVP_MD_CTX_free(ctx);
  return out;
}

// The two integers of a DER ECDSA signature as OpenPGP MPIs.
inline std::string ecdsa_mpis(std::string_view der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
  const BIGNUM* r = ECDSA_SIG_get0_r(sig);
  const BIGNUM* s = ECDSA_SIG_get0_s(sig);
  std::string rb(static_cast<std::size_t>(BN_num_bytes(r)), '\0');
  std::string sb(static_cast<std::size_t>(BN_num_bytes(s)), '\0');
  BN_bn2bin(r, reinterpret_cast<unsigned char*>(rb.data()));
  BN_bn2bin(s, reinterpret_cast<unsigned char*>(sb.data()));
  ECDSA_SIG_free(sig);
  return mpi(rb) + mpi(sb);
}

// A version 4 signature packet body over `signed_data` (the framed packets)
// with SHA-256, by `signer` of OpenPGP algorithm `algorithm` (1 RSA,
// 19 ECDSA, 22 EdDSA legacy, 27 Ed25519, 28 Ed448).
inline std::string v4_signature(std::uint8_t type, EVP_PKEY* signer, std::uint8_t algorithm,
                                const std::vector<Subpacket>& hashed, std::string_view signed_data,
                                const std::vector<Subpacket>& unhashed = {}) {
  const std::string area = subpacket_area(hashed);
  std::string hashed_part = {'\x04', static_cast<char>(type), static_cast<char>(algorithm), '\x08'};
  hashed_part += static_cast<char>(area.size() >> 8);
  hashed_part += static_cast<char>(area.size() & 0xFF);
  hashed_part += area;
  const std::string data = std::string(signed_data) + hashed_part + "\x04\xFF" + be32(static_cast<std::uint32_t>(hashed_part.size()));
  const std::string digest = sha(EVP_sha256(), data);
  std::string fields;
  switch (algorithm) {
    case 1: fields = mpi(raw_signature(signer, data, digest, false)); break;
    case 19: fields = ecdsa_mpis(raw_signature(signer, data, digest, false)); break;
    case 22: {
      const std::string sig = raw_signature(signer, data, digest, true);
      fields = mpi(sig.substr(0, 32)) + mpi(sig.substr(32));
      break;
    }
    default: fields = raw_signature(signer, data, digest, true); break;
  }
  const std::string unhashed_area = subpacket_area(unhashed);
  std::string body = hashed_part;
  body += static_cast<char>(unhashed_area.size() >> 8);
  body += static_cast<char>(unhashed_area.size() & 0xFF);
  body += unhashed_area;
  body += digest.substr(0, 2);
  body += fields;
  return body;
}

inline std::string framed_v6_key(std::string_view body) {
  return "\x9B" + be32(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

// A version 6 Ed25519 signature packet body with SHA-256 and a 16-octet salt.
inline std::string v6_ed25519_signature(std::uint8_t type, EVP_PKEY* signer, const std::vector<Subpacket>& hashed,
                                        std::string_view signed_data) {
  const std::string area = subpacket_area(hashed);
  std::string hashed_part = {'\x06', static_cast<char>(type), '\x1B', '\x08'};
  hashed_part += be32(static_cast<std::uint32_t>(area.size())) + area;
  const std::string salt(16, '\x5A');
  const std::string data =
      salt + std::string(signed_data) + hashed_part + "\x06\xFF" + be32(static_cast<std::uint32_t>(hashed_part.size()));
  const std::string digest = sha(EVP_sha256(), data);
  return hashed_part + be32(0) + digest.substr(0, 2) + "\x10" + salt + raw_signature(signer, data, digest, true);
}

inline std::string armored(std::string_view label, std::string_view binary) { return pem(label, binary); }

}  // namespace generic::crypto::test_support
