// Signature subpacket areas (hashed and unhashed) of OpenPGP signatures.
//
//   area      := subpacket*
//   subpacket := length type(1: critical bit 0x80, kind 0x7F) body(length - 1)
//   length    := L < 192 | (L1 - 192) * 256 + L2 + 192 (L1 192..254) | 255 len(4, BE)
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "generic/crypto/bytes.h"
#include "generic/crypto/error.h"
#include "generic/crypto/fingerprint.h"

namespace generic::crypto::pgp::signature {

struct AeadPair {
  std::uint8_t cipher = 0;
  std::uint8_t mode = 0;
  friend bool operator==(const AeadPair&, const AeadPair&) = default;
};

struct PreferredAead {
  std::array<AeadPair, 6> pairs{};
  std::uint8_t count = 0;
};

// Bit values of the preferred symmetric ciphers.
inline constexpr std::uint8_t kAes128 = 1;
inline constexpr std::uint8_t kAes192 = 2;
inline constexpr std::uint8_t kAes256 = 4;

struct SignatureSubpackets {
  std::optional<std::uint32_t> creation_time;
  std::optional<std::uint32_t> signature_expiration;
  std::optional<std::uint32_t> key_expiration;
  std::optional<std::uint8_t> key_flags;
  std::optional<std::uint8_t> features;
  std::optional<std::uint8_t> preferred_symmetric;
  std::optional<PreferredAead> preferred_aead;
  bool primary_user_id = false;
  std::optional<std::array<std::uint8_t, 8>> issuer_key_id;
  bool unknown_critical = false;
  std::optional<Fingerprint> revocation_key;
  std::optional<Fingerprint> issuer_fingerprint;
};

// Reads the hashed area into `out`; the body of the last Embedded Signature
// subpacket, if any. On Malformed, `out` may hold the fields read before.
std::expected<std::optional<Bytes>, Error> parse_hashed_subpackets(SignatureSubpackets& out, Bytes area);

// Reads the unhashed area (after the hashed one, into the same record):
// only the issuer key id and fingerprint when still absent, and embedded
// signatures.
std::expected<std::optional<Bytes>, Error> parse_unhashed_subpackets(SignatureSubpackets& out, Bytes area);

// Orders by creation time, newest first (absent counts as 0), keeping the
// order of equal times. T exposes `subpackets()` or is a SignatureSubpackets.
template <class T>
void sort_newest_first(std::vector<T*>& list);

}  // namespace generic::crypto::pgp::signature

#include <algorithm>

namespace generic::crypto::pgp::signature {

inline std::uint32_t creation_key_of(const SignatureSubpackets& s) { return s.creation_time.value_or(0); }

template <class T>
void sort_newest_first(std::vector<T*>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const T* a, const T* b) { return creation_key_of(*a) > creation_key_of(*b); });
}

}  // namespace generic::crypto::pgp::signature
