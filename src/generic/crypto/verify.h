// Digests and signature checks over the cryptographic library.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>

#include <openssl/evp.h>

#include "generic/crypto/bytes.h"
#include "generic/crypto/error.h"

namespace generic::crypto {

// The library's digest of a hash kind (SHA-3 included).
const EVP_MD* evp_digest(HashAlgorithm hash);

// The digest of the parts, one after the other.
std::string digest(HashAlgorithm hash, std::initializer_list<Bytes> parts);

// Two bytes, passed by value.
struct SignatureAlgorithm {
  enum class Kind : std::uint8_t { RsaPkcs1v15, RsaPss, Ecdsa, Ed25519, Ed448, MlDsa };
  Kind kind = Kind::Ed25519;
  // The hash of RsaPkcs1v15, RsaPss and Ecdsa, the curve of Ecdsa (EcCurve)
  // or the level of MlDsa (MlDsaLevel), packed in one byte.
  std::uint8_t parameter = 0;

  static SignatureAlgorithm rsa_pkcs1v15(HashAlgorithm h) { return {Kind::RsaPkcs1v15, pack(h, 0)}; }
  static SignatureAlgorithm rsa_pss(HashAlgorithm h) { return {Kind::RsaPss, pack(h, 0)}; }
  static SignatureAlgorithm ecdsa(EcCurve c, HashAlgorithm h) { return {Kind::Ecdsa, pack(h, std::uint8_t(c))}; }
  static SignatureAlgorithm ed25519() { return {Kind::Ed25519, 0}; }
  static SignatureAlgorithm ed448() { return {Kind::Ed448, 0}; }
  static SignatureAlgorithm ml_dsa(MlDsaLevel l) { return {Kind::MlDsa, std::uint8_t(l)}; }

  HashAlgorithm hash() const { return static_cast<HashAlgorithm>(parameter & 0x0F); }
  EcCurve curve() const { return static_cast<EcCurve>(parameter >> 4); }
  MlDsaLevel level() const { return static_cast<MlDsaLevel>(parameter); }

 private:
  static std::uint8_t pack(HashAlgorithm h, std::uint8_t curve) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(h) | curve << 4);
  }
};

// What the library verifies with: its key type, digest and padding, and the
// modulus range for RSA.
struct VerificationAlgorithm {
  int key_type = EVP_PKEY_NONE;
  const EVP_MD* md = nullptr;  // none for Ed25519 (the message is signed whole)
  int rsa_padding = 0;
  const char* group = nullptr;  // the ECDSA curve
};

// The verification algorithm of a signature algorithm, or
// UnsupportedSignatureAlgorithm. ML-DSA is not available in the library
// this build uses and is reported unsupported.
std::expected<VerificationAlgorithm, Error> verification_algorithm(SignatureAlgorithm algorithm);

// Checks a signature over a whole message. The public key is the
// RSAPublicKey DER for RSA, the uncompressed point for ECDSA and the raw key
// for Ed25519 and Ed448; ECDSA signatures are DER.
std::expected<void, Error> verify_signature(SignatureAlgorithm algorithm, Bytes public_key, Bytes message,
                                            Bytes signature);

// An EC public key of a named curve ("P-256", "P-384", "P-521") from an
// uncompressed point, accepted only when the library's public-key check
// passes.
std::optional<PKey> ec_public_key(const char* group, Bytes point);

// A raw public key of the library (X25519, X448, ED25519, ED448).
std::optional<PKey> raw_public_key(int type, Bytes key);

}  // namespace generic::crypto
