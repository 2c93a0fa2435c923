// The cache set of the carried version 1 server code: account data caches
// with their swap tier, the principal and domain caches.
#pragma once

namespace v1::common::cache {

// Filled by the cache set build (Caches::build).
struct Caches {};

}  // namespace v1::common::cache
