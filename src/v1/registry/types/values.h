// Value types that version 1 registry fields hold, besides texts, numbers
// and the generated structures: object ids, date-times, durations, IP
// addresses, IP networks and socket addresses, blob hashes, and the numbered
// element of an object list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "generic/registry/types/values.h"

namespace v1::registry::types {

// Both registry versions hold ids, date-times, durations, addresses, networks
// and numbered list elements alike; the types, their text forms and the
// index bytes of a network are shared (generic/registry/types).
using Id = generic::registry::types::Id;
using generic::registry::types::kUnsetId;
using UTCDateTime = generic::registry::types::UtcDateTime;  // seconds since the epoch
using UtcDateTime = UTCDateTime;
using Duration = generic::registry::types::Duration;
using IpAddr = generic::registry::types::IpAddr;
using IpAddrOrMask = generic::registry::types::IpAddrOrMask;
template <class T>
using Item = generic::registry::types::Item<T>;

// An address and a port (its scope id shown in text, not stored).
using SocketAddr = generic::registry::types::SocketAddr;

// The 32-byte hash that names a blob.
using BlobHash = std::array<std::uint8_t, 32>;

}  // namespace v1::registry::types
