// Punycode (RFC 3492) and the "xn--" labels of internationalised domain
// names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace generic::unicode {

// The UTF-8 text that the Punycode string `encoded` (without any "xn--"
// prefix) stands for; nothing when it does not decode (a byte outside the
// basic code points, a digit out of range, an overflow, a surrogate or a
// code point above U+10FFFF).
std::optional<std::string> decode_punycode(std::string_view encoded);

// `name` with every dot-separated label that begins with "xn--" (lower case,
// as written) decoded; a label that does not decode stays as written, and a
// name without "xn--" anywhere comes back unchanged.
std::string decode_punycode_labels(std::string_view name);

}  // namespace generic::unicode
