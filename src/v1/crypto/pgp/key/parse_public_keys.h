// Acceptance of OpenPGP keys for encryption at rest: reads the packets of
// armoured or binary keys (keyrings too), checks self-signatures and picks
// the keys messages can be encrypted to.
//
//   packet := header body
//   header := 0b11 tag(6) new_length | 0b10 tag(4) length_type(2) length
//   new_length := L < 192 | (L1 - 192) << 8 + L2 + 192 (L1 192..223) | FF len(4)
//   length_type := 0 len(1) | 1 len(2) | 2 len(4)
#pragma once

#include <cstdint>
#include <expected>

#include "v1/crypto/public_key_set.h"

namespace v1::crypto::pgp::key {

// At most this many packets are read.
inline constexpr std::size_t kMaxPackets = 4096;
// At most this many encryption keys are accepted per primary key.
inline constexpr std::size_t kMaxKeysPerGroup = 16;

// `input`: text or binary, leading white space possible; `now` in seconds
// since 1970.
std::expected<PublicKeySet, KeyError> parse_public_keys(Bytes input, std::int64_t now);

// The e-mail address a user ID names, if any.
std::optional<std::string> user_id_address(Bytes user_id);

}  // namespace v1::crypto::pgp::key
