// Text forms of IP addresses and networks (address with mask).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "generic/registry/types/values.h"

namespace generic::registry::types {

// IPv4 dotted decimal (no leading zeros) or the IPv6 text form (no zone, no
// brackets); the whole text must be the address.
std::optional<IpAddr> parse_ip_addr(std::string_view text);

// An address, or an address, "/" and a prefix length (8 to 32 for IPv4, 8 to
// 128 for IPv6); white space around the parts is trimmed. An address without
// prefix has the full mask. Fails with "Invalid IP address <input>".
std::expected<IpAddrOrMask, std::string> parse_ip_mask(std::string_view text);

// IPv4 dotted decimal, IPv6 in its canonical text form.
std::string format_ip_addr(const IpAddr& addr);

// The address, then "/" and the count of mask bits unless the mask is full.
std::string format_ip_mask(const IpAddrOrMask& net);

// Index bytes: the address bytes followed by the mask bytes.
std::string ip_mask_index_bytes(const IpAddrOrMask& net);

// The full mask of the address's family.
IpAddrOrMask single_address(const IpAddr& addr);

}  // namespace generic::registry::types
