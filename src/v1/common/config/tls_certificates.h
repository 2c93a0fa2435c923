// The TLS certificates of the settings: every Certificate object of the
// registry, checked and turned into the certified key presented for each of
// its server names, and the set of those names.
//
// A certificate whose certificate text or private key is read from a file
// has its certificate text re-read at every build; when the names, issuer
// or validity bounds found there differ from the stored ones, the object is
// written back with them. A certificate whose notValidAfter is at or before
// now is removed from the registry; one whose notValidBefore is after now
// is skipped. Of several certificates for one name the one expiring last
// holds it (the one met first among equal expiries), even when its key then
// fails to load. The default certificate is registered under "*": the one
// named by SystemSettings.defaultCertificateId (which puts "*" into the
// name set too), else the one registered for defaultHostname or for "*."
// and its parent domain (map only).
//
// Problems become Build entries of the start-up context naming the object:
//   "Failed to obtain certificate value: MSG"
//   "Invalid certificate: Cryptographic error: Failed to parse PEM: MSG"
//   "Invalid certificate: Cryptographic error: No certificates found in PEM"
//   "Invalid certificate: Cryptographic error: Failed to parse X.509 certificate: MSG"
//   "Failed to obtain private key secret: MSG"
//   "Invalid certificate: MSG" (MSG from generic::tls::build_certificate_key)
// Failed or refused registry writes are dropped; the step never fails.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generic/tls/certified_key.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

// Server name (exactly as given, no case folding; "*" for the default) to
// the certified key; one key is shared by all names of its certificate.
using CertificateMap = std::map<std::string, std::shared_ptr<const generic::tls::CertifiedKey>>;

// Names, issuer and validity bounds read from one certificate.
struct CertificateFacts {
  std::vector<std::string> names;  // distinct, ascending byte order
  std::string issuer;              // "CN=x, O=y + OU=z" in certificate order
  std::int64_t not_valid_before = 0;  // seconds since 1970, UTC
  std::int64_t not_valid_after = 0;
};

// The facts of the first PEM block of `pem_text` decoded as an X.509
// certificate, or the reason it could not be read (the texts after
// "Cryptographic error: " above).
std::expected<CertificateFacts, std::string> read_certificate_facts(std::string_view pem_text);

// Fills `map` and `names` (passed in empty) from the registry; `now` is the
// current time in seconds since 1970.
void read_tls_certificates(v1::store::registry::Bootstrap& context, std::int64_t now, CertificateMap& map,
                           std::set<std::string>& names);

}  // namespace v1::common::config
