// Acceptance of OpenPGP keys for encryption at rest: reads the packets of
// armoured or binary keys (keyrings too), checks self-signatures and picks
// the keys messages can be encrypted to. The packet framing is that of
// generic/crypto/pgp/key/packets.h.
#pragma once

#include <cstdint>
#include <expected>

#include "v1/crypto/public_key_set.h"

namespace v1::crypto::pgp::key {

// At most this many encryption keys are accepted per primary key.
inline constexpr std::size_t kMaxKeysPerGroup = 16;

// `input`: text or binary, leading white space possible; `now` in seconds
// since 1970.
std::expected<PublicKeySet, KeyError> parse_public_keys(Bytes input, std::int64_t now);

// The e-mail address a user ID names, if any.
std::optional<std::string> user_id_address(Bytes user_id);

}  // namespace v1::crypto::pgp::key
