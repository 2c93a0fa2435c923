// Text form of socket addresses: "192.0.2.1:25" for IPv4, "[2001:db8::1]:25"
// for IPv6, with a numeric scope id after "%" inside the brackets when it is
// not 0 ("[fe80::1%2]:25"). The port is decimal, 0 to 65535. Host names,
// a missing port and white space are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generic/registry/types/values.h"

namespace generic::registry::types {

// The whole text must be the address: nothing around it, no white space.
std::optional<SocketAddr> parse_socket_addr(std::string_view text);

// The IPv6 address in its canonical compressed form.
std::string format_socket_addr(const SocketAddr& addr);

}  // namespace generic::registry::types
