#include <gtest/gtest.h>
#include <rocksdb/db.h>
#include <rocksdb/table.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "v1/store/rocksdb/rocksdb_store.h"

namespace v1::store::rocksdb {
namespace {

constexpr uint64_t MiB = 1024 * 1024;

// Creates a database in `dir` with the given column families besides
// "default" and closes it.
void create_database(const std::string& dir, const std::vector<std::string>& names) {
  ::rocksdb::Options options;
  options.create_if_missing = true;
  ::rocksdb::DB* raw = nullptr;
  ASSERT_TRUE(::rocksdb::DB::Open(options, dir, &raw).ok());
  std::unique_ptr<::rocksdb::DB> db(raw);
  for (const std::string& name : names) {
    ::rocksdb::ColumnFamilyHandle* handle = nullptr;
    ASSERT_TRUE(db->CreateColumnFamily(::rocksdb::ColumnFamilyOptions(), name, &handle).ok());
    ASSERT_TRUE(db->DestroyColumnFamilyHandle(handle).ok());
  }
}

std::vector<std::string> letters(std::string_view except = "") {
  std::vector<std::string> out;
  for (char c : std::string_view("abcdefghijklnopqrstvwxzmyu")) {
    if (except.find(c) == std::string_view::npos) out.emplace_back(1, c);
  }
  return out;
}

const ::rocksdb::BlockBasedTableOptions& table_options(const ::rocksdb::ColumnFamilyOptions& o) {
  return *o.table_factory->GetOptions<::rocksdb::BlockBasedTableOptions>();
}

TEST(RocksDbColumnFamilies, WhichDatabasesHoldEverySubspace) {
  tw::testing::TempDir tmp;
  const std::string missing_one = (tmp / "missing-one").string();
  const std::string complete = (tmp / "complete").string();
  const std::string plain = (tmp / "plain").string();
  create_database(missing_one, letters("q"));
  std::vector<std::string> more = letters();
  more.push_back("other");
  create_database(complete, more);
  create_database(plain, {});

  EXPECT_EQ(RocksDbStore::has_all_column_families(missing_one), false);
  EXPECT_EQ(RocksDbStore::has_all_column_families(complete), true);
  EXPECT_EQ(RocksDbStore::has_all_column_families(plain), false);
}

TEST(RocksDbColumnFamilies, MissingDatabaseAndNulPathAreErrors) {
  tw::testing::TempDir tmp;
  auto missing = RocksDbStore::has_all_column_families((tmp / "nothing").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().starts_with("Failed to list column families: ")) << missing.error();

  using namespace std::string_literals;
  auto nul = RocksDbStore::has_all_column_families("/tmp/a\0b"s);
  ASSERT_FALSE(nul.has_value());
  EXPECT_EQ(nul.error(), "Failed to convert path to CString: nul byte found in provided data at position: 6");
}

TEST(RocksDbColumnFamilies, DescriptorsShareOneCacheAndFollowTheProfiles) {
  RocksDbSettings settings;
  settings.cache_size = 64 * MiB;
  settings.buffer_size = 8 * MiB;
  settings.blob_size = 2048;
  const auto families = RocksDbStore::column_families(settings);
  ASSERT_EQ(families.size(), 26u);
  std::string names;
  for (const auto& f : families) names += f.name;
  EXPECT_EQ(names, "abcdefghijklnopqrstvwxzmyu");

  const auto cache = table_options(families[0].options).block_cache;
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->GetCapacity(), 64 * MiB);
  auto family = [&](char letter) -> const ::rocksdb::ColumnFamilyOptions& {
    return families[names.find(letter)].options;
  };
  for (const auto& f : families) {
    EXPECT_EQ(table_options(f.options).block_cache, cache) << f.name;
    EXPECT_TRUE(table_options(f.options).cache_index_and_filter_blocks) << f.name;
    EXPECT_TRUE(table_options(f.options).pin_l0_filter_and_index_blocks_in_cache) << f.name;
    EXPECT_EQ(f.options.write_buffer_size, 4 * MiB) << f.name;
    EXPECT_EQ(f.options.max_write_buffer_number, 4) << f.name;
    const bool blobs = f.name == "c" || f.name == "t";
    EXPECT_EQ(f.options.enable_blob_files, blobs) << f.name;
    EXPECT_EQ(f.options.blob_cache, blobs ? cache : nullptr) << f.name;
    EXPECT_FALSE(f.options.enable_blob_garbage_collection) << f.name;
  }
  // c: profile 7 with LZ4-compressed blobs of at least 16 KiB.
  EXPECT_EQ(family('c').min_blob_size, 16384u);
  EXPECT_EQ(family('c').blob_compression_type, ::rocksdb::kLZ4Compression);
  EXPECT_EQ(family('c').compression, ::rocksdb::kLZ4Compression);
  // t: profile 6, blobs from blobSize, uncompressed.
  EXPECT_EQ(family('t').min_blob_size, 2048u);
  EXPECT_EQ(family('t').blob_compression_type, ::rocksdb::kNoCompression);
  EXPECT_EQ(family('t').compression, ::rocksdb::kNoCompression);
  EXPECT_NE(table_options(family('t')).filter_policy, nullptr);
  // l: profile 1 with a daily periodic compaction.
  EXPECT_EQ(family('l').periodic_compaction_seconds, 86400u);
  EXPECT_EQ(table_options(family('l')).filter_policy, nullptr);
  EXPECT_EQ(table_options(family('l')).block_size, 16384u);
  EXPECT_EQ(family('l').table_properties_collector_factories.size(), 1u);
  // q: profile 4: no filter, 16 KiB blocks, no compression, 16 MiB files.
  EXPECT_EQ(family('q').compression, ::rocksdb::kNoCompression);
  EXPECT_EQ(family('q').target_file_size_base, 16777216u);
  EXPECT_EQ(table_options(family('q')).filter_policy, nullptr);
  // d: profile 0: library defaults beside the filter and LZ4.
  const ::rocksdb::ColumnFamilyOptions defaults;
  EXPECT_EQ(family('d').target_file_size_base, defaults.target_file_size_base);
  EXPECT_EQ(table_options(family('d')).block_size, ::rocksdb::BlockBasedTableOptions().block_size);
  EXPECT_NE(table_options(family('d')).filter_policy, nullptr);
  EXPECT_TRUE(family('d').table_properties_collector_factories.empty());
  EXPECT_EQ(family('d').periodic_compaction_seconds, defaults.periodic_compaction_seconds);
}

TEST(RocksDbColumnFamilies, ADatabaseOpenedWithTheDescriptorsHoldsEverySubspace) {
  tw::testing::TempDir tmp;
  const std::string dir = (tmp / "db").string();
  RocksDbSettings settings;
  settings.cache_size = 8 * MiB;
  std::vector<::rocksdb::ColumnFamilyDescriptor> families = RocksDbStore::column_families(settings);
  families.emplace_back(::rocksdb::kDefaultColumnFamilyName, ::rocksdb::ColumnFamilyOptions());
  ::rocksdb::DBOptions options;
  options.create_if_missing = true;
  options.create_missing_column_families = true;
  std::vector<::rocksdb::ColumnFamilyHandle*> handles;
  ::rocksdb::DB* raw = nullptr;
  const auto status = ::rocksdb::DB::Open(options, dir, families, &handles, &raw);
  ASSERT_TRUE(status.ok()) << status.ToString();
  std::unique_ptr<::rocksdb::DB> db(raw);
  // A large value in the blob-bearing subspace t goes through its blob file.
  ::rocksdb::ColumnFamilyHandle* t = handles[std::string_view("abcdefghijklnopqrstvwxzmyu").find('t')];
  ASSERT_EQ(t->GetName(), "t");
  ASSERT_TRUE(db->Put(::rocksdb::WriteOptions(), t, "k", std::string(8192, 'x')).ok());
  ASSERT_TRUE(db->Flush(::rocksdb::FlushOptions(), t).ok());
  std::string value;
  ASSERT_TRUE(db->Get(::rocksdb::ReadOptions(), t, "k", &value).ok());
  EXPECT_EQ(value.size(), 8192u);
  for (auto* h : handles) ASSERT_TRUE(db->DestroyColumnFamilyHandle(h).ok());
  db.reset();
  EXPECT_EQ(RocksDbStore::has_all_column_families(dir), true);
}

TEST(RocksDbColumnFamilies, BoundedReadsStopBeforeByte0A) {
  tw::testing::TempDir tmp;
  ::rocksdb::Options options;
  options.create_if_missing = true;
  ::rocksdb::DB* raw = nullptr;
  ASSERT_TRUE(::rocksdb::DB::Open(options, (tmp / "db").string(), &raw).ok());
  std::unique_ptr<::rocksdb::DB> db(raw);
  for (std::string key : {std::string("\x01", 1), std::string("\x09\xFF", 2), std::string("\x0A", 1),
                          std::string("\x0A\x00", 2), std::string("\x0B", 1)}) {
    ASSERT_TRUE(db->Put(::rocksdb::WriteOptions(), key, "v").ok());
  }
  const ::rocksdb::ReadOptions read = RocksDbStore::bounded_read_options();
  ASSERT_NE(read.iterate_upper_bound, nullptr);
  EXPECT_EQ(read.iterate_upper_bound->ToString(), std::string("\x0A", 1));
  std::unique_ptr<::rocksdb::Iterator> it(db->NewIterator(read));
  std::vector<std::string> seen;
  for (it->SeekToFirst(); it->Valid(); it->Next()) seen.push_back(it->key().ToString());
  EXPECT_EQ(seen, (std::vector<std::string>{std::string("\x01", 1), std::string("\x09\xFF", 2)}));
}

}  // namespace
}  // namespace v1::store::rocksdb
