#include "generic/crypto/key_error.h"

#include <array>

namespace generic::crypto {

namespace {

constexpr std::string_view kSecretKeyMessage = "Secret key material is not accepted, upload the public key only.";

constexpr std::array<std::string_view, kKeyErrorCount> kKeyErrorMessages = {
    "No valid public key found.",
    "The ASCII armor or PEM encoding is malformed.",
    "The OpenPGP key data is malformed.",
    "The X.509 certificate is malformed.",
    "Cannot mix OpenPGP keys and S/MIME certificates.",
    kSecretKeyMessage,
    kSecretKeyMessage,
    kSecretKeyMessage,
    "Unsupported OpenPGP key version, only v4 and v6 keys are supported.",
    "The primary key algorithm is not supported.",
    "The encryption key algorithm is not supported.",
    "ElGamal keys are not supported.",
    "Brainpool curves are not supported.",
    "RSA keys must be between 2048 and 8192 bits long.",
    "The key has no valid self-signature.",
    "The key or certificate has been revoked.",
    "The key or certificate has expired.",
    "The certificate is not valid yet.",
    "The key contains no key usable for encryption.",
    "Signature-only certificate cannot be used for encryption.",
    "Encipher-only certificates cannot be used for encryption.",
    "The certificate is not valid for email protection (extended key usage).",
    "The public key is invalid.",
    "The key is too large.",
};

}  // namespace

std::string_view message(KeyError error) { return kKeyErrorMessages[static_cast<std::size_t>(error)]; }

}  // namespace generic::crypto
