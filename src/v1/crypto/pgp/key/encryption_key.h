// The OpenPGP keys that messages can be encrypted to, grouped by primary key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "generic/crypto/bytes.h"
#include "generic/crypto/pgp/key/key_packet.h"
#include "v1/crypto/generic_names.h"

namespace v1::crypto::pgp::key {

struct RsaEncryptionKey {
  PKey key;
  bool weak = false;  // modulus below 3072 bits
};

struct EcdhEncryptionKey {
  EcdhCurve curve = EcdhCurve::P256;
  std::string point;  // Curve25519: the 32 key octets
  std::uint8_t kdf_hash_id = 0;
  std::uint8_t wrap_cipher_id = 0;
  // The key-derivation parameter string of the ECDH key wrap (RFC 6637
  // section 8):
  //   oid_len(1) oid 12 03 01 kdf_hash_id wrap_cipher_id
  //   "Anonymous Sender    " fingerprint(20 or 32)
  std::string kdf_params;
};

struct X25519EncryptionKey {
  std::string key;  // 32 octets
};

struct X448EncryptionKey {
  std::string key;  // 56 octets
};

struct MlKemEncryptionKey {
  MlKemLevel level = MlKemLevel::MlKem768;
  std::string classical;  // X25519 (32) or X448 (56)
  std::string mlkem;      // the checked encapsulation key
};

// The variants in this order: the index is the kind code.
using EncryptionMaterial =
    std::variant<RsaEncryptionKey, EcdhEncryptionKey, X25519EncryptionKey, X448EncryptionKey, MlKemEncryptionKey>;

struct EncryptionKey {
  std::optional<std::int64_t> expires_at;
  EncryptionMaterial material;
  Fingerprint fingerprint;
  std::array<std::uint8_t, 8> key_id{};
  std::uint8_t version = 4;
  bool aead = false;  // the holder reads version 2 SEIPD messages
};

struct KeyGroup {
  std::vector<EncryptionKey> keys;  // at most 16
  Fingerprint primary_fingerprint;
};

// The KDF parameter string of an ECDH key (see EcdhEncryptionKey).
std::string ecdh_kdf_params(EcdhCurve curve, std::uint8_t kdf_hash_id, std::uint8_t wrap_cipher_id,
                            const Fingerprint& fingerprint);

}  // namespace v1::crypto::pgp::key
