// HTTP request targets (RFC 9112 section 3.2, URIs of RFC 3986): the
// absolute form "scheme://authority/path?query", the authority form
// "host:port" and the origin form "/path?query" (or "*"). A fragment is
// dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace generic::uri {

struct RequestTarget {
  std::string scheme;     // empty: none
  std::string authority;  // as written, user information and port included; empty: none
  std::string path_query; // as written, without the fragment

  // The authority's host, without user information and port (an IPv6
  // literal keeps its brackets); empty without an authority.
  std::string_view host() const;
  // The port when one is given and reads as a 16-bit number.
  std::optional<std::uint16_t> port() const;
  // The path: "/" when it is empty and there is a scheme; empty when there
  // is neither.
  std::string_view path() const;
  // The text after "?", possibly empty; none without a "?".
  std::optional<std::string_view> query() const;
};

// Nothing when `text` is none of the three forms: empty, longer than 65534
// bytes, a character a component does not admit (white space, controls,
// bytes of 0x7F and above in the authority), an empty authority after
// "scheme://", more than one port separator, unbalanced brackets, or an
// authority-form text followed by a path.
std::optional<RequestTarget> parse_request_target(std::string_view text);

}  // namespace generic::uri
