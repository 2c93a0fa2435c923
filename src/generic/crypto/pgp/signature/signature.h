// OpenPGP signature packets (versions 4 and 6) and their verification.
//
//   v4 body := 04 type(1) pk_alg(1) hash_alg(1) hashed_len(2) hashed
//              unhashed_len(2) unhashed left16(2) fields
//   v6 body := 06 type(1) pk_alg(1) hash_alg(1) hashed_len(4) hashed
//              unhashed_len(4) unhashed left16(2) salt_len(1) salt fields
//
// The digest covers, in order: the salt (v6), the signed packets (keys framed
// by 0x99 len(2) or 0x9B len(4), user IDs by 0xB4 len(4)), the hashed part
// (version to the end of the hashed area) and the trailer
// version FF len(4) of the hashed part.
#pragma once

#include <cstdint>
#include <optional>

#include "generic/crypto/bytes.h"
#include "generic/crypto/pgp/key/key_packet.h"
#include "generic/crypto/pgp/signature/subpackets.h"

namespace generic::crypto::pgp::signature {

// Signature types used by the key reader.
inline constexpr std::uint8_t kSubkeyBinding = 0x18;
inline constexpr std::uint8_t kDirectKey = 0x1F;
inline constexpr std::uint8_t kKeyRevocation = 0x20;
inline constexpr std::uint8_t kSubkeyRevocation = 0x28;
inline constexpr std::uint8_t kCertificationRevocation = 0x30;

struct Signature {
  std::uint8_t version = 0;  // 4 or 6
  std::uint8_t type = 0;
  std::uint8_t public_key_algorithm = 0;
  std::uint8_t hash_algorithm = 0;
  Bytes hashed_part;  // from the version octet to the end of the hashed area
  Bytes left16;
  Bytes salt;
  Bytes fields;  // the algorithm's signature fields
  SignatureSubpackets subpackets;
};

inline std::uint32_t creation_key_of(const Signature& s) { return s.subpackets.creation_time.value_or(0); }

// A signature packet body; none when it is to be ignored (another version,
// too short, or a subpacket area either reader refuses).
std::optional<Signature> read_signature_packet(Bytes body);

// The packets a signature covers: the primary key and, by type, a user ID
// or a subkey.
struct SignedPackets {
  const key::PublicKey* primary = nullptr;
  std::optional<Bytes> user_id;
  const key::PublicKey* subkey = nullptr;
};

// Whether `signature` is a valid signature by `signer` over `target` at
// `now` (seconds since 1970).
bool verify(const Signature& signature, const key::PublicKey& signer, const SignedPackets& target, std::int64_t now);

}  // namespace generic::crypto::pgp::signature
