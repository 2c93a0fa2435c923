#include "v016/store/rocksdb/rocksdb_layout.h"

#include <gtest/gtest.h>

#include <limits>

#include "v016/store/error_helpers.h"

namespace v016::store::rocksdb {
namespace {

Bytes le(int64_t v) {
  Bytes out(8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
  return out;
}

TEST(RocksDbLayoutTest, ColumnFamilies) {
  auto all = rocksdb_column_families(false);
  ASSERT_EQ(all.size(), 26u);
  std::string names;
  for (const auto& cf : all) names.push_back(static_cast<char>(cf.name));
  EXPECT_EQ(names, "tnuyiafjkmpseqhrloxzwbgdvc");
  EXPECT_EQ(all[0].profile, RocksDbProfile::BlobFiles);
  EXPECT_EQ(all[1].profile, RocksDbProfile::Counter);
  EXPECT_EQ(all[13].profile, RocksDbProfile::ScanChurn);  // q
  auto blob = rocksdb_column_families(true);
  ASSERT_EQ(blob.size(), 1u);
  EXPECT_EQ(blob[0].name, 't');
}

TEST(RocksDbLayoutTest, Guards) {
  EXPECT_TRUE(rocksdb_check_writable(RocksDbMode::ReadWrite));
  for (RocksDbMode m : {RocksDbMode::ReadOnly, RocksDbMode::BlobInstance}) {
    auto r = rocksdb_check_writable(m);
    ASSERT_FALSE(r);
    EXPECT_EQ(testing::event_name(r.error()), "store.not-supported");
    EXPECT_EQ(testing::context_keys(r.error()), (std::vector<std::string>{"details"}));
    EXPECT_EQ(testing::text_of(r.error(), trc::Key::Details), "RocksDB store is opened read-only");
  }
  EXPECT_TRUE(rocksdb_check_blob_instance(RocksDbMode::BlobInstance, 't'));
  EXPECT_TRUE(rocksdb_check_blob_instance(RocksDbMode::ReadOnly, 'p'));
  auto r = rocksdb_check_blob_instance(RocksDbMode::BlobInstance, 'p');
  ASSERT_FALSE(r);
  EXPECT_EQ(testing::text_of(r.error(), trc::Key::Details), "RocksDB blob instances only serve blobs");
}

TEST(RocksDbLayoutTest, CounterMerge) {
  const Bytes five = le(5), minus_two = le(-2), ten = le(10);
  const std::vector<ByteView> ops = {five, minus_two};
  EXPECT_EQ(rocksdb_counter_full_merge(std::nullopt, ops), le(3));
  EXPECT_EQ(rocksdb_counter_full_merge(ByteView(ten), ops), le(13));
  EXPECT_EQ(rocksdb_counter_partial_merge(ops), le(3));
  const Bytes four(4, 1);
  const std::vector<ByteView> bad = {five, four};
  EXPECT_FALSE(rocksdb_counter_full_merge(std::nullopt, bad));
  EXPECT_FALSE(rocksdb_counter_full_merge(ByteView(four), ops));
  // Sums stop at the ends of the 64-bit range.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const Bytes max = le(kMax), min = le(kMin), one = le(1), minus_one = le(-1);
  EXPECT_EQ(rocksdb_counter_full_merge(ByteView(max), std::vector<ByteView>{one}), le(kMax));
  EXPECT_EQ(rocksdb_counter_full_merge(ByteView(min), std::vector<ByteView>{minus_one}), le(kMin));
  EXPECT_EQ(rocksdb_counter_partial_merge(std::vector<ByteView>{max, max}), le(kMax));
  EXPECT_EQ(rocksdb_counter_full_merge(ByteView(max), std::vector<ByteView>{one, minus_one}), le(kMax - 1));
}

}  // namespace
}  // namespace v016::store::rocksdb
