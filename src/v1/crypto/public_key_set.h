// The accepted form of a public key text: the keys messages can be
// encrypted to and the summary a PublicKey object shows.
//
// Entry: PublicKeySet::parse_text(key property text, now). An armoured or
// binary OpenPGP key goes to pgp::key::parse_public_keys, PEM or DER
// certificates to smime::parse_certificates.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generic/crypto/bytes.h"
#include "generic/crypto/fingerprint.h"
#include "generic/crypto/key_error.h"
#include "v1/crypto/generic_names.h"
#include "v1/crypto/pgp/key/encryption_key.h"
#include "v1/crypto/smime/recipient.h"

namespace v1::crypto {

// The registry enumerations of the same names.
enum class PublicKeyKind : std::uint8_t { OpenPgp = 0, Smime = 1 };
enum class PublicKeyWarning : std::uint8_t {
  WeakRsa = 0,
  NoKnownDecryptor = 1,
  PostQuantumOnly = 2,
  ExpiresSoon = 3,
  AddressMismatch = 4,
  Unusable = 5,
};
// Bits of PublicKeySet::capabilities.
inline constexpr std::uint8_t kCapabilityAead = 1 << 0;
inline constexpr std::uint8_t kCapabilityPostQuantum = 1 << 1;

// A key expiring within this many seconds of now gets ExpiresSoon.
inline constexpr std::int64_t kExpiresSoonSeconds = 1209600;

using PgpKeyGroups = std::vector<pgp::key::KeyGroup>;
using SmimeRecipients = std::vector<smime::Recipient>;

struct PublicKeySet {
  std::optional<std::int64_t> expires_at;
  std::vector<std::string> email_addresses;
  std::vector<Fingerprint> fingerprints;
  std::vector<PublicKeyWarning> warnings;
  std::optional<smime::SmimeCapabilities> smime_capabilities;
  // Shared read-only by every copy of the set.
  std::variant<std::shared_ptr<const PgpKeyGroups>, std::shared_ptr<const SmimeRecipients>> keys;
  PublicKeyKind kind = PublicKeyKind::OpenPgp;
  std::uint8_t capabilities = 0;

  // The `key` property text of a PublicKey object; `now` in seconds since
  // 1970 (0 when the clock is before 1970).
  static std::expected<PublicKeySet, KeyError> parse_text(std::string_view text, std::int64_t now);
  // Text or binary data that needs no base64 step.
  static std::expected<PublicKeySet, KeyError> parse(Bytes data, std::int64_t now);

  bool has_warning(PublicKeyWarning w) const;
  void add_warning(PublicKeyWarning w);
};

}  // namespace v1::crypto
