// Reading blobs and testing their presence through the v1 source.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "source_v1/source_v1.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

model::BlobHash blob_hash(uint8_t n) {
  model::BlobHash h{};
  h.fill(n);
  h[0] = 0xB0;
  return h;
}

class Blobs : public test_support::V1Store {
 protected:
  void put(const model::BlobHash& hash, const std::vector<uint8_t>& data) {
    v1::store::BlobStore blobs(store_);
    auto done = blobs.put_blob(hash, data, v1::store::BlobCodecSettings{});
    ASSERT_TRUE(done) << done.error().to_string();
  }
  SourceV1 source() { return SourceV1(store_, v1::store::BlobStore(store_), v1::store::BlobKeyRing()); }
};

TEST_F(Blobs, PresenceInListOrder) {
  put(blob_hash(2), {1, 2, 3});
  SourceV1 s = source();
  auto got = s.blobs_exist({blob_hash(1), blob_hash(2), blob_hash(3)});
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got, (std::vector<bool>{false, true, false}));

  auto none = s.blobs_exist({});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(Blobs, ManyHashesKeepTheirOrderPastTheWindow) {
  std::vector<model::BlobHash> hashes;
  std::vector<bool> want;
  for (uint8_t n = 0; n < 40; ++n) {
    hashes.push_back(blob_hash(n));
    want.push_back(n % 3 == 1);
    if (n % 3 == 1) put(blob_hash(n), {n});
  }
  auto got = source().blobs_exist(hashes);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(*got, want);
}

TEST_F(Blobs, ReadWholeEmptyAndMissing) {
  const std::vector<uint8_t> data(5000, 0x61);
  put(blob_hash(1), data);
  put(blob_hash(2), {});
  SourceV1 s = source();
  auto whole = s.read_blob(blob_hash(1));
  ASSERT_TRUE(whole) << whole.error().to_string();
  ASSERT_TRUE(whole->has_value());
  EXPECT_EQ(***whole, data);
  auto empty = s.read_blob(blob_hash(2));
  ASSERT_TRUE(empty && empty->has_value());
  EXPECT_TRUE((**empty)->empty());
  auto missing = s.read_blob(blob_hash(3));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());
}

TEST_F(Blobs, StoreErrorsAndMissingBlobStore) {
  // A blob store over a store of kind none fails every test: the call
  // fails, no partial list.
  SourceV1 unconfigured(store_, v1::store::BlobStore(v1::store::Store()), v1::store::BlobKeyRing());
  auto failed = unconfigured.blobs_exist({blob_hash(1), blob_hash(2)});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error_class(), model::ErrorClass::Fatal);

  // Without a data store the blob store settings cannot be read: every
  // blob operation fails with the store's error.
  SourceV1 without(v1::store::Store{});
  auto opened = without.blob_store();
  auto tested = without.blobs_exist({});
  auto read = without.read_blob(blob_hash(1));
  ASSERT_FALSE(opened);
  ASSERT_FALSE(tested);
  ASSERT_FALSE(read);
  for (const model::Error& e : {opened.error(), tested.error(), read.error()}) {
    EXPECT_EQ(e.error_class(), model::ErrorClass::Fatal) << e.to_string();
  }
}

}  // namespace
}  // namespace source_v1
