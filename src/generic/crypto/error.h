// Error kinds of the OpenPGP packet and signature readers, and the algorithm
// names they share with the verifier.
#pragma once

#include <cstdint>

namespace generic::crypto {

// One byte; the numbers are fixed. Kinds 0, 1, 4 and 5 belong to other
// readers and are not produced here.
enum class Error : std::uint8_t {
  Malformed = 2,
  InvalidPublicKey = 3,
  UnsupportedSignatureAlgorithm = 6,
  BadSignature = 7,
  UnsupportedKeyVersion = 8,
  UnimplementedAlgorithm = 9,
  UnknownAlgorithm = 10,
  ElgamalNotSupported = 11,
  BrainpoolNotSupported = 12,
};

// Hash kinds; those after Sha512 are accepted by no verification algorithm.
enum class HashAlgorithm : std::uint8_t { Sha1, Sha224, Sha256, Sha384, Sha512, Sha3_256, Sha3_512 };

enum class EcCurve : std::uint8_t { P256, P384, P521 };

enum class MlDsaLevel : std::uint8_t { MlDsa44, MlDsa65, MlDsa87 };

}  // namespace generic::crypto
