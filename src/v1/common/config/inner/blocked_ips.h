// The blocked addresses of the server, read from the BlockedIp objects of
// the registry: single addresses in a map, networks in a list, each with
// its expiry (seconds since 1970; kNeverExpires for a block without one).
// Blocks that have expired are removed from the registry while reading;
// a removal that fails is dropped silently and retried at the next build.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "v1/registry/types/values.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config::inner {

inline constexpr std::uint64_t kNeverExpires = std::numeric_limits<std::uint64_t>::max();

struct BlockedNetwork {
  v1::registry::types::IpAddr network;
  std::array<std::uint8_t, 16> mask{};
  std::uint64_t expires = kNeverExpires;
  friend bool operator==(const BlockedNetwork&, const BlockedNetwork&) = default;
};

struct IpAddrLess {
  bool operator()(const v1::registry::types::IpAddr& a, const v1::registry::types::IpAddr& b) const {
    return a.v6 != b.v6 ? a.v6 < b.v6 : a.bytes < b.bytes;
  }
};

struct BlockedAddresses {
  std::map<v1::registry::types::IpAddr, std::uint64_t, IpAddrLess> addresses;
  std::vector<BlockedNetwork> networks;
};

// `now`: the current time in whole seconds since 1970.
BlockedAddresses read_blocked_addresses(v1::store::registry::Bootstrap& context, std::uint64_t now);

}  // namespace v1::common::config::inner
