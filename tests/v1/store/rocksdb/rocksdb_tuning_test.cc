#include <gtest/gtest.h>

#include "v1/store/rocksdb/rocksdb_tuning.h"

namespace v1::store::rocksdb {
namespace {

constexpr uint64_t MiBRocksdbTuning = 1024 * 1024;
constexpr uint64_t GiB = 1024 * MiBRocksdbTuning;

TEST(RocksDbTuning, CacheFromMemory) {
  struct Case {
    uint64_t memory;
    uint64_t capacity;
    int shard_bits;
  };
  for (auto c : {Case{512 * MiBRocksdbTuning, 128 * MiBRocksdbTuning, 4}, Case{3 * GiB / 2, 256 * MiBRocksdbTuning, 5}, Case{32 * GiB, 4 * GiB, 6},
                 Case{128 * GiB, 8 * GiB, 6}, Case{0, 256 * MiBRocksdbTuning, 5}}) {
    const uint64_t cap = cache_capacity(std::nullopt, c.memory);
    EXPECT_EQ(cap, c.capacity) << c.memory;
    EXPECT_EQ(cache_shard_bits(cap), c.shard_bits) << c.memory;
  }
  EXPECT_EQ(cache_capacity(8 * MiBRocksdbTuning, 64 * GiB), 8 * MiBRocksdbTuning);
  EXPECT_EQ(cache_shard_bits(8 * MiBRocksdbTuning), 0);
  EXPECT_EQ(cache_shard_bits(1), 0);
}

TEST(RocksDbTuning, WriteBuffersAndProfiles) {
  EXPECT_EQ(write_buffer_size(8 * MiBRocksdbTuning), 4 * MiBRocksdbTuning);
  EXPECT_EQ(write_buffer_size(1 * GiB), 64 * MiBRocksdbTuning);
  EXPECT_EQ(write_buffer_size(100 * MiBRocksdbTuning), 25 * MiBRocksdbTuning);
  EXPECT_EQ(column_family('l').periodic_compaction_seconds, 86400u);
  EXPECT_EQ(column_family('c').min_blob_size, 16384u);
  EXPECT_TRUE(column_family('t').blob_files);
  EXPECT_FALSE(column_family('t').min_blob_size);
  EXPECT_EQ(column_family('n').profile, 5);
  EXPECT_EQ(column_family('y').profile, 4);
  EXPECT_EQ(column_family('u').profile, 0);
  EXPECT_FALSE(profile(4).lz4);
  EXPECT_EQ(profile(3).target_file_size, 16777216u);
  EXPECT_GT(physical_memory(), 0u);
}

}  // namespace
}  // namespace v1::store::rocksdb
