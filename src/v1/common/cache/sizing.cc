#include "v1/common/cache/sizing.h"

#include <algorithm>
#include <thread>

namespace v1::common::cache {

std::uint32_t default_shards(std::uint64_t estimated_entries) {
  const unsigned processors = std::thread::hardware_concurrency();
  const std::uint64_t by_processors = processors == 0 ? 4 : std::uint64_t{4} * processors;
  const std::uint64_t limit = std::min(by_processors, estimated_entries / 256);
  std::uint32_t shards = 1;
  while (std::uint64_t{shards} * 2 <= limit) shards *= 2;
  return shards;
}

CacheSizing CacheSizing::make(std::string_view label, std::uint64_t capacity, std::uint64_t per_entry) {
  CacheSizing s = single_shard(label, capacity, per_entry);
  s.shards = default_shards(s.estimated_entries);
  return s;
}

CacheSizing CacheSizing::single_shard(std::string_view label, std::uint64_t capacity, std::uint64_t per_entry) {
  return CacheSizing{label, capacity, std::max<std::uint64_t>(1, capacity / per_entry), 1};
}

}  // namespace v1::common::cache
