// OpenPGP packet framing and the grouping of a key's packets: primary keys
// with their direct signatures, user IDs and subkeys, each with the
// signatures that follow it.
//
//   packet := header body
//   header := 0b11 tag(6) new_length | 0b10 tag(4) length_type(2) length
//   new_length := L < 192 | (L1 - 192) << 8 + L2 + 192 (L1 192..223) | FF len(4)
//   length_type := 0 len(1) | 1 len(2) | 2 len(4)
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "generic/crypto/bytes.h"
#include "generic/crypto/key_error.h"
#include "generic/crypto/pgp/key/key_packet.h"
#include "generic/crypto/pgp/signature/signature.h"

namespace generic::crypto::pgp::key {

// At most this many packets are read.
inline constexpr std::size_t kMaxPackets = 4096;

using signature::Signature;

struct UserIdEntry {
  Bytes id;
  std::vector<Signature> signatures;
};

struct SubkeyEntry {
  std::expected<PublicKey, KeyError> key;
  std::vector<Signature> signatures;
};

struct PrimaryEntry {
  std::expected<PublicKey, KeyError> key;
  std::vector<Signature> direct;
  std::vector<UserIdEntry> user_ids;
  std::vector<SubkeyEntry> subkeys;
};

struct Packet {
  std::uint8_t tag;
  Bytes body;
};

// Reads one packet header and body and moves `input` past them;
// MalformedOpenPgp on a bad header (partial body lengths included).
std::expected<Packet, KeyError> read_pgp_packet(Bytes& input);

// Groups the packets of a binary key stream. Secret keys give SecretKeyPgp,
// more than kMaxPackets packets TooLarge, packets outside a key
// MalformedOpenPgp; markers, trust and padding packets are skipped.
std::expected<std::vector<PrimaryEntry>, KeyError> read_packets(Bytes stream);

// Whether the issuer subpackets of `s` name `key` (a signature naming no
// issuer counts as issued by it).
bool issuer_is(const Signature& s, const PublicKey& key);
// Issued by `primary`, with its algorithm and version.
bool matches_primary(const Signature& s, const PublicKey& primary);

// The newest signature of a type from `type_low` to `type_high` that matches
// the primary key and verifies over `target` at `now`.
const Signature* choose_signature(const std::vector<Signature>& sigs, std::uint8_t type_low, std::uint8_t type_high,
                                  const PublicKey& primary, const signature::SignedPackets& target, std::int64_t now);

}  // namespace generic::crypto::pgp::key
