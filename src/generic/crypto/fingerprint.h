// The fingerprint of an OpenPGP primary key or of an X.509 certificate.
#pragma once

#include <array>
#include <cstdint>

#include "generic/crypto/bytes.h"

namespace generic::crypto {

struct Fingerprint {
  enum class Kind : std::uint8_t {
    PgpV4 = 0,  // SHA-1, 20 octets
    PgpV6 = 1,  // SHA-256, 32 octets
    X509 = 2,   // SHA-256 of the certificate, 32 octets
  };
  Kind kind = Kind::PgpV4;
  std::uint8_t size = 0;
  std::array<std::uint8_t, 32> octets{};

  static Fingerprint make(Kind kind, Bytes digest) {
    Fingerprint f;
    f.kind = kind;
    f.size = static_cast<std::uint8_t>(digest.size() > 32 ? 32 : digest.size());
    std::copy(digest.begin(), digest.begin() + f.size, f.octets.begin());
    return f;
  }
  Bytes bytes() const { return Bytes(octets.data(), size); }
  friend bool operator==(const Fingerprint& a, const Fingerprint& b) {
    return a.kind == b.kind && bytes_equal(a.bytes(), b.bytes());
  }
};

}  // namespace generic::crypto
