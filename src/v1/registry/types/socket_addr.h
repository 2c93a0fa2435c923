// Text form of socket addresses ("192.0.2.1:25", "[2001:db8::1]:25",
// "[fe80::1%2]:25"); both registry versions share it
// (generic/registry/types/socket_addr.h).
#pragma once

#include "generic/registry/types/socket_addr.h"
#include "v1/registry/types/values.h"

namespace v1::registry::types {

using generic::registry::types::format_socket_addr;
using generic::registry::types::parse_socket_addr;

}  // namespace v1::registry::types
