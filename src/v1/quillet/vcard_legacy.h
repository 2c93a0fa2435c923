// The TYPE text older cards (vCard 2.1 and 3.0) give binary data instead of
// a media type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace v1::quillet::vcard {

// The TYPE text for binary data of `property` (upper case) with
// `media_type`: "X509", "PGP" or the upper-case subtype, offered only when
// the card reader maps it back to exactly `media_type`.
std::optional<std::string> legacy_type_text(std::string_view property, std::string_view media_type);

}  // namespace v1::quillet::vcard
