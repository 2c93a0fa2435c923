// E-mail addresses found in calendar and contact data: one canonical form
// (white space removed, letters in lower case, an internationalised domain
// in its ASCII form) and the domain check behind it. Pure functions; none
// (or false) for anything that is no acceptable address.
//
//   sanitize_email(" John.Doe @ Intranet ")   -> "john.doe@intranet"
//   sanitize_email("user@BÜCHER.lan")          -> "user@xn--bcher-kva.lan"
//   sanitize_email("user@host.invalid")        -> none
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace v1::utils {

// The address in canonical form, or none.
std::optional<std::string> sanitize_email(std::string_view text);

// Whether `domain` (lower case) may be the domain of an address: its public
// suffix comes from a rule of the public suffix list (a listed suffix alone,
// "co.uk", counts), or the whole name or its last label is a local name.
bool is_valid_domain(std::string_view domain);

// Whether `label` is one of the local names "lan", "test", "home", "corp",
// "local", "private", "internal", "intranet", "localhost", "localdomain"
// (bytes compared exactly).
bool local_domain_suffix(std::string_view label);

}  // namespace v1::utils
