// RSA public keys of the size range messages are encrypted to.
#pragma once

#include <optional>

#include "v1/crypto/generic_names.h"

namespace v1::crypto {

// An RSA public key handle for the magnitudes n and e, built from a
// SubjectPublicKeyInfo; none unless the library reads it as an RSA key of
// 2048 to 8192 bits.
std::optional<PKey> build_rsa_public_key(Bytes n, Bytes e);

}  // namespace v1::crypto
