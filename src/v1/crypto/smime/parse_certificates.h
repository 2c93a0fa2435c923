// Acceptance of S/MIME certificates (PEM or DER) for encryption at rest:
// which certificates can be encrypted to, and the key set built from them.
#pragma once

#include <cstdint>
#include <expected>

#include "generic/crypto/smime/certificate.h"
#include "v1/crypto/public_key_set.h"

namespace v1::crypto::smime {

// At most this many certificates of one input are read.
inline constexpr std::size_t kMaxCertificates = 64;

// `input`: PEM text or DER, leading white space possible; `now` in seconds
// since 1970.
std::expected<PublicKeySet, KeyError> parse_certificates(Bytes input, std::int64_t now);

// The SMIMECapabilities extension content of a certificate.
SmimeCapabilities read_smime_capabilities(Bytes content);

}  // namespace v1::crypto::smime
