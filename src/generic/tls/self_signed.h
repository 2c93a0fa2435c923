// A self-signed certificate for a list of host names, made with a fresh
// P-256 key pair: the fallback certificate a server presents when no
// configured certificate matches. Names with bytes above 127 are turned
// into their ASCII (IDNA) form first; a name that does not convert stays
// as it is.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "generic/tls/certified_key.h"

namespace generic::tls {

// The certified key, or "Failed to generate self-signed certificate: {}"
// or a text of build_certificate_key.
std::expected<CertifiedKey, std::string> self_signed_certified_key(const std::vector<std::string>& names);

}  // namespace generic::tls
