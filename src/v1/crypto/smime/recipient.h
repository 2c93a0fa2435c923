// The S/MIME certificates that messages can be encrypted to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "generic/crypto/bytes.h"
#include "v1/crypto/generic_names.h"
#include "v1/crypto/mlkem.h"

namespace v1::crypto::smime {

enum class OaepHash : std::uint8_t { Sha1 = 0, Sha256 = 1, Sha384 = 2, Sha512 = 3 };

// The registry enumeration SmimeCipher.
enum class SmimeCipher : std::uint8_t {
  Aes128Cbc = 0,
  Aes192Cbc = 1,
  Aes256Cbc = 2,
  Aes128Gcm = 3,
  Aes192Gcm = 4,
  Aes256Gcm = 5,
  ChaCha20Poly1305 = 6,
};

struct SmimeCapabilities {
  std::vector<SmimeCipher> ciphers;  // in order of first appearance
  bool oaep = false;
};

enum class SmimeCurve : std::uint8_t { P256 = 0, P384 = 1, P521 = 2 };

struct RsaRecipientKey {
  PKey key;
  std::optional<OaepHash> oaep_hash;  // absent for rsaEncryption
};
struct EcRecipientKey {
  SmimeCurve curve = SmimeCurve::P256;
  std::string point;  // uncompressed
};
struct X25519RecipientKey {
  std::string key;
};
struct X448RecipientKey {
  std::string key;
};
// The library in use has no ML-KEM: the checked key octets are kept.
struct MlKemRecipientKey {
  MlKemParameterSet set = MlKemParameterSet::MlKem768;
  std::string key;
};

// The variants in this order: the index is the kind code.
using RecipientKey = std::variant<RsaRecipientKey, EcRecipientKey, X25519RecipientKey, X448RecipientKey,
                                  MlKemRecipientKey>;

struct Recipient {
  RecipientKey key;
  std::string issuer_and_serial;  // DER SEQUENCE { issuer, INTEGER serial }
  std::array<std::uint8_t, 32> fingerprint{};
  bool aead = false;
};

}  // namespace v1::crypto::smime
