// The version 1 RocksDB data store: one column family per subspace, named
// by its letter. This part decides whether a directory holds such a
// database and tunes each column family when the database is opened:
//
//   block cache    one LRU cache shared by every family (and by the blob
//                  cache of 'c' and 't'), sized by rocksdb_tuning.h
//   write buffers  bufferSize / 4 within 4..64 MiB, at most 4 of them
//   profile        one of eight (rocksdb::profile) per subspace,
//                  with blob files on 'c' and 't' and a daily periodic
//                  compaction of the change log 'l'
//
// Values a profile leaves unset keep the library's defaults.
#pragma once

#include <rocksdb/cache.h>
#include <rocksdb/options.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v1::store::rocksdb {

// The settings of a RocksDb data store definition this part reads.
struct RocksDbSettings {
  std::optional<uint64_t> cache_size;  // cacheSize, bytes
  uint64_t buffer_size = 134217728;    // bufferSize, bytes
  uint64_t blob_size = 4096;           // blobSize, bytes: the minimum blob of 't'
};

class RocksDbStore {
 public:
  // Whether the database in directory `path` has a column family for each
  // of the 26 subspace letters (other families do not matter; an empty
  // list answers no). A path with a NUL byte fails with "Failed to convert
  // path to CString: ..."; a directory without a readable database fails
  // with "Failed to list column families: ...", not with no.
  static std::expected<bool, std::string> has_all_column_families(std::string_view path);

  // The 26 column family descriptors in subspace order, all sharing one
  // block cache sized from `settings` (or from this host's memory).
  static std::vector<::rocksdb::ColumnFamilyDescriptor> column_families(const RocksDbSettings& settings);

  // The options of profile `profile` with the shared cache and write buffer
  // size. REQUIRES: 0 <= profile <= 7.
  static ::rocksdb::ColumnFamilyOptions column_family_options(int profile, std::shared_ptr<::rocksdb::Cache> cache,
                                                              uint64_t write_buffer_size);

  // Read options whose iteration upper bound is the single byte 0x0A. The
  // bound is a static slice, so the options may be copied and kept.
  static ::rocksdb::ReadOptions bounded_read_options();

  // The shared block cache of `settings`: an LRU cache of the computed
  // capacity with one shard per 8 MiB (a power of two, at most 64).
  static std::shared_ptr<::rocksdb::Cache> block_cache(const RocksDbSettings& settings);
};

}  // namespace v1::store::rocksdb
