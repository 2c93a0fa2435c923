// The canonical form under which the contact and scheduling code index and
// compare e-mail addresses. It is the normalised form of `sanitize_email`
// (white space dropped, letters in lower case, an internationalised domain
// in its ASCII form, the domain checked against the public suffix list and
// the local names): one rule, so an address indexed from a card and one
// read from a calendar compare equal byte for byte.
//
//   canonical_email_address("Ann.Lee@Example.ORG") -> "ann.lee@example.org"
//   canonical_email_address("tel:+1-555-0100")     -> none
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace v1::utils {

std::optional<std::string> canonical_email_address(std::string_view text);

}  // namespace v1::utils
