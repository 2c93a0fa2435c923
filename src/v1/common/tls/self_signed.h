// A self-signed certificate for a list of host names, made with a fresh
// P-256 key pair: the fallback certificate a server presents when no
// configured certificate matches. Names with bytes above 127 are turned
// into their ASCII (IDNA) form first; a name that does not convert stays
// as it is.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "v1/common/tls/certified_key.h"

namespace v1::common::tls {

// The certified key, or "Failed to generate self-signed certificate: {}"
// or a text of load_certified_key.
std::expected<CertifiedKey, std::string> build_self_signed_certificate(const std::vector<std::string>& names);

}  // namespace v1::common::tls
