// The per-record callback with which the directory loader gathers every
// stored directory from the registry listing: each record's stored value is
// opened and decoded as a Directory and appended with its id, object type
// number and value hash. A value that is no stored directory stops the
// listing (the listing then reports its deserialization error).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "v1/registry/schema/directory.h"

namespace v1::registry {

struct CollectedDirectory {
  v1::registry::schema::Directory directory;
  std::uint64_t id = 0;
  std::uint16_t object_type = 0;
  std::uint64_t hash = 0;  // XXH3-64 of the stored value, as the listing gives it
};

// Appends the decoded directory to `out` and answers true; answers false
// (appending nothing) when `stored` cannot be opened or decoded.
bool collect_directory(std::vector<CollectedDirectory>& out, std::uint64_t id, std::uint16_t object_type,
                       std::uint64_t hash, std::span<const std::uint8_t> stored);

}  // namespace v1::registry
