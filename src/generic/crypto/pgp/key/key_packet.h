// OpenPGP public-key and public-subkey packet bodies (versions 4 and 6),
// their key material and fingerprints.
//
//   body     := version(1) creation_time(4, BE) algorithm(1) [v6: material_len(4, BE)] material
//   mpi      := bit_count(2, BE) octets((bit_count + 7) / 8)
//   curve    := oid_len(1) oid(oid_len)
//   ecdh kdf := 03 01 hash_id(1) wrap_cipher_id(1)
//
// Everything borrows the packet body.
#pragma once

#include <cstdint>
#include <expected>
#include <variant>

#include "platform/codec/cursor.h"
#include "generic/crypto/bytes.h"
#include "generic/crypto/error.h"
#include "generic/crypto/fingerprint.h"
#include "generic/crypto/key_error.h"

namespace generic::crypto::pgp::key {

enum class KeyVersion : std::uint8_t { V4, V6 };

// The OpenPGP fingerprint: kind PgpV4 (20 octets) or PgpV6 (32 octets).
using Fingerprint = generic::crypto::Fingerprint;

enum class CurveOid : std::uint8_t { P256, P384, P521, Ed25519Legacy, Curve25519Legacy };

// ECDH curves; the codes are those of the parsed key record.
enum class EcdhCurve : std::uint8_t { P256 = 0, P384 = 1, P521 = 2, Curve25519Legacy = 3 };

enum class MlKemLevel : std::uint8_t { MlKem768 = 1, MlKem1024 = 2 };
enum class MlDsaCompositeLevel : std::uint8_t { MlDsa65, MlDsa87 };

struct RsaMaterial {
  Bytes n;
  Bytes e;
};
struct EcdsaMaterial {
  EcCurve curve;
  Bytes point;
};
struct EdDsaLegacyMaterial {
  Bytes key;  // 32 octets
};
struct EcdhMaterial {
  EcdhCurve curve;
  Bytes point;  // for Curve25519Legacy the 32 octets after the 0x40 prefix
  std::uint8_t kdf_hash_id;
  HashAlgorithm kdf_hash;
  std::uint8_t wrap_cipher_id;
  std::uint8_t wrap_cipher_index;  // 0 AES-128, 1 AES-192, 2 AES-256
};
struct X25519Material {
  Bytes key;
};
struct X448Material {
  Bytes key;
};
struct Ed25519Material {
  Bytes key;
};
struct Ed448Material {
  Bytes key;
};
struct MlKemMaterial {
  MlKemLevel level;
  Bytes classical;  // X25519 (32) or X448 (56)
  Bytes mlkem;      // 1184 or 1568 octets
};
struct MlDsaMaterial {
  MlDsaCompositeLevel level;
  Bytes classical;  // Ed25519 (32) or Ed448 (57)
  Bytes mldsa;      // 1952 or 2592 octets
};

// The variants in this order: the index is the material's kind code.
using KeyMaterial = std::variant<RsaMaterial, EcdsaMaterial, EdDsaLegacyMaterial, EcdhMaterial, X25519Material,
                                 X448Material, Ed25519Material, Ed448Material, MlKemMaterial, MlDsaMaterial>;

std::expected<KeyMaterial, Error> parse_key_material(std::uint8_t algorithm, platform::codec::Cursor& cursor,
                                                     KeyVersion version);

struct PublicKey {
  Bytes body;
  KeyMaterial material;
  std::uint32_t creation_time = 0;
  std::uint8_t algorithm = 0;
  Fingerprint fingerprint;
  KeyVersion version = KeyVersion::V4;

  static std::expected<PublicKey, Error> parse(Bytes body);

  // Version 4: the last 8 fingerprint octets; version 6: the first 8.
  Bytes key_id() const;
  std::uint8_t version_number() const { return version == KeyVersion::V4 ? 4 : 6; }
};

// The OID octets of an ECDH curve (without tag and length).
Bytes curve_oid_bytes(EcdhCurve curve);

std::expected<CurveOid, Error> read_curve_oid(platform::codec::Cursor& cursor);
std::expected<Bytes, Error> read_mpi(platform::codec::Cursor& cursor);
Fingerprint fingerprint(KeyVersion version, Bytes body);

// The packet reader of the key acceptance: PublicKey::parse with its error
// turned into the KeyError the user sees.
std::expected<PublicKey, KeyError> read_key_packet(Bytes body);
KeyError key_error_of(Error error);

}  // namespace generic::crypto::pgp::key
