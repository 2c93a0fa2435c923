// The reasons a public key text is refused, with the texts users see.
#pragma once

#include <cstdint>
#include <string_view>

namespace generic::crypto {

// One byte; the numbers are fixed (callers keep them).
enum class KeyError : std::uint8_t {
  NoValidKey = 0,
  MalformedEncoding = 1,
  MalformedOpenPgp = 2,
  MalformedCertificate = 3,
  MixedKinds = 4,
  SecretKeyPgp = 5,
  SecretKeyPem = 6,
  SecretKeyPkcs12 = 7,
  UnsupportedVersion = 8,
  UnsupportedPrimaryAlgorithm = 9,
  UnsupportedEncryptionAlgorithm = 10,
  ElGamal = 11,
  UnsupportedCurve = 12,
  RsaKeySize = 13,
  NoSelfSignature = 14,
  Revoked = 15,
  Expired = 16,
  NotYetValid = 17,
  NoUsableKey = 18,
  SignatureOnly = 19,
  EncipherOnly = 20,
  NotForEmail = 21,
  InvalidPublicKey = 22,
  TooLarge = 23,
};

inline constexpr std::size_t kKeyErrorCount = 24;

// The message of a code (one table indexed by the code).
std::string_view message(KeyError error);

}  // namespace generic::crypto
