// The shards of a sharded store, in the configured order, which decides where
// each key lives: the shard of a key is XXH3-64 of the key (seed 0, default
// secret) modulo the shard count. No fallback, no replication; changing the
// list's size or order moves keys.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "generic/store/bytes.h"
#include "platform/hash/xxh3.h"

namespace generic::store {

template <class Shard>
class Shards {
 public:
  // REQUIRES: at least one shard.
  explicit Shards(std::vector<Shard> shards) : shards_(std::move(shards)) {}

  std::size_t shard_index(ByteView key) const {
    return static_cast<std::size_t>(platform::hash::xxh3_64(key) % shards_.size());
  }
  const Shard& shard_for(ByteView key) const { return shards_[shard_index(key)]; }
  const std::vector<Shard>& shards() const { return shards_; }

 private:
  std::vector<Shard> shards_;
};

}  // namespace generic::store
