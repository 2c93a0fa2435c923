// The lookup key of a domain name: ASCII names lowercased (A to Z only),
// other names converted to ASCII by UTS #46 ToASCII as a URL host parser
// does it (nontransitional, no STD3 rules, no hyphen or DNS length checks;
// lowercase with "xn--" labels).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace v1::common {

// The key, or nothing when the name cannot be converted to ASCII.
std::optional<std::string> domain_lookup_key(std::string_view name);

}  // namespace v1::common
