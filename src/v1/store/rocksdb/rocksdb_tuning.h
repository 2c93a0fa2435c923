// The tuning of a version 1 RocksDB store, as plain numbers: the shared
// block cache, the write buffers and the option profile of each subspace's
// column family. The RocksDB back end turns them into library options.
#pragma once

#include <cstdint>
#include <optional>

namespace v1::store::rocksdb {

// The block cache capacity: `cache_size` when set; otherwise from the
// physical memory M (pages x page size, 0 when unknown): 256 MiB when M is
// unknown or zero, M / 4 below 1 GiB, else M / 8 clamped to 256 MiB..8 GiB.
uint64_t cache_capacity(std::optional<uint64_t> cache_size, uint64_t physical_memory);
// The physical memory of this host (0 when it cannot be read).
uint64_t physical_memory();
// log2 of the cache's shard count: one shard per 8 MiB, a power of two, at
// most 64.
int cache_shard_bits(uint64_t capacity);
// buffer_size / 4, at least 4 MiB and at most 64 MiB.
uint64_t write_buffer_size(uint64_t buffer_size);

struct Profile {
  bool bloom_filter;                 // full filter, 10 bits per key
  std::optional<uint64_t> block_size;
  bool lz4;                          // else no compression
  std::optional<uint64_t> target_file_size;
  bool compact_on_deletions;         // window 4096, trigger 1024, ratio 0.5
};
const Profile& profile(int number);

struct ColumnFamilyTuning {
  int profile = 0;
  bool blob_files = false;
  std::optional<uint64_t> min_blob_size;  // absent: the store's blobSize
  bool blob_lz4 = false;
  std::optional<uint64_t> periodic_compaction_seconds;
};
// The tuning of the column family of a subspace letter.
ColumnFamilyTuning column_family(uint8_t subspace);

}  // namespace v1::store::rocksdb
