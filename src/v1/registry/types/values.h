// Value types that version 1 registry fields hold, besides texts, numbers
// and the generated structures: object ids, date-times, durations, IP
// addresses, IP networks and socket addresses, blob ids and their hashes, and
// the numbered element of an object list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "generic/registry/types/values.h"
#include "v1/types/blob_id.h"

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

// A blob id field holds the whole id; its stored form keeps the hash alone.
using BlobId = v1::types::BlobId;

// The blob id a field starts from: a zero hash, class 0 with both numbers
// all ones, no section. A decoded blob id is this around the stored hash.
inline BlobId unset_blob_id() {
  BlobId out;
  out.account_id = 0xFFFFFFFFu;
  out.blob_class.number = ~std::uint64_t{0};
  return out;
}
inline BlobId blob_id_with_hash(const BlobHash& hash) {
  BlobId out = unset_blob_id();
  out.hash = hash;
  return out;
}

}  // namespace v1::registry::types
