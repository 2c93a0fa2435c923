// The check of an ML-KEM encapsulation key, done in the project because the
// cryptographic library in use has no ML-KEM.
//
//   key := t_hat(384 * k: 256 * k coefficients of 12 bits, little-endian
//          pairs in 3 octets) rho(32)          k = 2, 3, 4 (512, 768, 1024)
#pragma once

#include <cstdint>

#include "generic/crypto/bytes.h"
#include "v1/crypto/generic_names.h"

namespace v1::crypto {

enum class MlKemParameterSet : std::uint8_t { MlKem512 = 0, MlKem768 = 1, MlKem1024 = 2 };

// The encapsulation key size of a parameter set: 800, 1184 or 1568 octets.
std::size_t mlkem_public_key_size(MlKemParameterSet set);

// Whether `key` has the size of the set and every coefficient lies below the
// modulus 3329 (the key check of FIPS 203).
bool mlkem_public_key_valid(MlKemParameterSet set, Bytes key);

}  // namespace v1::crypto
