// Legacy TYPE texts of binary card values.
#include "v1/quillet/vcard_legacy.h"

#include "v1/quillet/vcard.h"

namespace v1::quillet::vcard {

std::optional<std::string> legacy_type_text(std::string_view property, std::string_view media_type) {
  std::string candidate;
  if (media_type == "application/x-x509-user-cert") {
    candidate = "X509";
  } else if (media_type == "application/pgp-keys") {
    candidate = "PGP";
  } else {
    const std::size_t slash = media_type.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    candidate = media_type.substr(slash + 1);
    for (char& c : candidate) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  const auto back = legacy_media_type(property, candidate);
  if (!back || *back != media_type) return std::nullopt;
  return candidate;
}

}  // namespace v1::quillet::vcard
