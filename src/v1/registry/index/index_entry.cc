#include "v1/registry/index/index_entry.h"

namespace v1::registry {

std::size_t IndexEntryHash::operator()(const IndexEntry& e) const {
  std::size_t h = static_cast<std::size_t>(e.kind) + 1;
  auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
  mix(e.value.hash());
  mix(e.second.hash());
  mix(e.property.id());
  mix(e.global ? 1 : 0);
  mix(static_cast<std::size_t>(e.id));
  mix(e.object_type.id());
  return h;
}

}  // namespace v1::registry
