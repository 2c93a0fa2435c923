// The configured HTTP response headers of the HTTP settings (the
// `responseHeaders` pairs of the Http object), turned into header names and
// values. Each name and value is trimmed of Unicode white space at both
// ends; a name must be 1 to 65535 token characters (letters, digits and
// !#$%&'*+-.^_`|~) and is kept in lower case; a value may hold any byte but
// the control bytes other than tab (below 32, and 127) and is kept as it
// is. Pairs are kept in their order, equal names included.
//
// The first refused pair ends the conversion and nothing is kept; its error
// text is
//   Invalid header found in property "http.headers": REASON
// with REASON "invalid HTTP header name" or "failed to parse header value".
// A settings reader records it as "Failed to parse HTTP headers: " + text
// against the Http object (kResponseHeaderFailurePrefix) and keeps no
// configured header.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace generic::utils::http_headers {

using HeaderPair = std::pair<std::string, std::string>;  // (name, value)

inline constexpr std::string_view kResponseHeaderFailurePrefix = "Failed to parse HTTP headers: ";

std::expected<std::vector<HeaderPair>, std::string> parse_response_headers(std::span<const HeaderPair> pairs);

}  // namespace generic::utils::http_headers
