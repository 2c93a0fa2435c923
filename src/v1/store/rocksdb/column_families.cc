#include <fmt/format.h>
#include <rocksdb/db.h>
#include <rocksdb/filter_policy.h>
#include <rocksdb/slice.h>
#include <rocksdb/table.h>
#include <rocksdb/utilities/table_properties_collectors.h>

#include <algorithm>

#include "v1/store/rocksdb/rocksdb_store.h"
#include "v1/store/rocksdb/rocksdb_tuning.h"
#include "v1/store/subspace.h"

namespace v1::store::rocksdb {
namespace tuning = v1::store::rocksdb;

std::expected<bool, std::string> RocksDbStore::has_all_column_families(std::string_view path) {
  if (const auto nul = path.find('\0'); nul != std::string_view::npos) {
    return std::unexpected(
        fmt::format("Failed to convert path to CString: nul byte found in provided data at position: {}", nul));
  }
  std::vector<std::string> families;
  const ::rocksdb::Status status =
      ::rocksdb::DB::ListColumnFamilies(::rocksdb::DBOptions(), std::string(path), &families);
  if (!status.ok()) return std::unexpected(fmt::format("Failed to list column families: {}", status.ToString()));
  if (families.empty()) return false;
  return std::all_of(kSubspaces.begin(), kSubspaces.end(), [&](char letter) {
    return std::find(families.begin(), families.end(), std::string(1, letter)) != families.end();
  });
}

std::shared_ptr<::rocksdb::Cache> RocksDbStore::block_cache(const RocksDbSettings& settings) {
  const uint64_t capacity = tuning::cache_capacity(settings.cache_size, tuning::physical_memory());
  return ::rocksdb::NewLRUCache(capacity, tuning::cache_shard_bits(capacity));
}

::rocksdb::ColumnFamilyOptions RocksDbStore::column_family_options(int profile, std::shared_ptr<::rocksdb::Cache> cache,
                                                                   uint64_t write_buffer_size) {
  const tuning::Profile& p = tuning::profile(profile);
  ::rocksdb::BlockBasedTableOptions table;
  table.block_cache = std::move(cache);
  table.cache_index_and_filter_blocks = true;
  table.pin_l0_filter_and_index_blocks_in_cache = true;
  if (p.bloom_filter) table.filter_policy.reset(::rocksdb::NewBloomFilterPolicy(10, false));
  if (p.block_size) table.block_size = *p.block_size;

  ::rocksdb::ColumnFamilyOptions options;
  options.table_factory.reset(::rocksdb::NewBlockBasedTableFactory(table));
  options.write_buffer_size = write_buffer_size;
  options.max_write_buffer_number = 4;
  options.compression = p.lz4 ? ::rocksdb::kLZ4Compression : ::rocksdb::kNoCompression;
  if (p.target_file_size) options.target_file_size_base = *p.target_file_size;
  if (p.compact_on_deletions) {
    options.table_properties_collector_factories.push_back(
        ::rocksdb::NewCompactOnDeletionCollectorFactory(4096, 1024, 0.5));
  }
  return options;
}

std::vector<::rocksdb::ColumnFamilyDescriptor> RocksDbStore::column_families(const RocksDbSettings& settings) {
  const std::shared_ptr<::rocksdb::Cache> cache = block_cache(settings);
  const uint64_t buffer = tuning::write_buffer_size(settings.buffer_size);
  std::vector<::rocksdb::ColumnFamilyDescriptor> out;
  out.reserve(kSubspaces.size());
  for (char letter : kSubspaces) {
    const tuning::ColumnFamilyTuning t = tuning::column_family(static_cast<uint8_t>(letter));
    ::rocksdb::ColumnFamilyOptions options = column_family_options(t.profile, cache, buffer);
    if (t.blob_files) {
      options.enable_blob_files = true;
      options.min_blob_size = t.min_blob_size.value_or(settings.blob_size);
      options.blob_cache = cache;
      options.enable_blob_garbage_collection = false;
      if (t.blob_lz4) options.blob_compression_type = ::rocksdb::kLZ4Compression;
    }
    if (t.periodic_compaction_seconds) options.periodic_compaction_seconds = *t.periodic_compaction_seconds;
    out.emplace_back(std::string(1, letter), std::move(options));
  }
  return out;
}

::rocksdb::ReadOptions RocksDbStore::bounded_read_options() {
  static const char kBound = 0x0A;
  static const ::rocksdb::Slice kUpperBound(&kBound, 1);
  ::rocksdb::ReadOptions options;
  options.iterate_upper_bound = &kUpperBound;
  return options;
}

}  // namespace v1::store::rocksdb
