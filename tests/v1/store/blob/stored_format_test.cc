// Stored blob forms written below the handle and read through it, and the
// stored sizes the handle writes.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "v1/store/blob/blob_store.h"
#include "v1/store/blob/fs_store.h"
#include "v1/store/error_helpers.h"
#include "v1/store/codec/compress.h"

namespace v1::store::blob {
namespace {

using v1::store::testing::event_name;
using v1::store::testing::text_of;

Bytes text_bytes_stored_format(std::string_view s) { return Bytes(s.begin(), s.end()); }

class StoredFormat : public ::testing::Test {
 protected:
  BlobEncryptionKey key(uint32_t id) {
    BlobKeyEntry::Secret secret;
    secret.fill(static_cast<uint8_t>(id));
    return BlobKeyEntry::from_secret(id, 0, secret);
  }

  // Writes `stored` as the stored form of `blob_key`, bypassing the codec.
  void put_stored(const Bytes& blob_key, const Bytes& stored) { ASSERT_TRUE(fs_->put_blob(blob_key, stored)); }
  Bytes stored(const Bytes& blob_key) {
    auto r = fs_->get_blob(blob_key, {});
    EXPECT_TRUE(r && *r);
    return r && *r ? **r : Bytes{};
  }
  Result<std::optional<Bytes>> get(const Bytes& blob_key, const BlobKeyRing& ring) {
    return handle_.get_blob(blob_key, ring);
  }

  tw::testing::TempDir dir_;
  std::shared_ptr<const FsStore> fs_ = std::make_shared<const FsStore>(dir_.path(), 2);
  BlobStore handle_{fs_};
};

TEST_F(StoredFormat, TrailersThatAreNotCodings) {
  struct Case {
    Bytes stored;
    Bytes data;
  };
  const Case cases[] = {
      {{1, 2, 0x00}, {1, 2}},         {{1, 2, 0xA0}, {1, 2}},         {{1, 2, 0xA3}, {1, 2, 0xA3}},
      {{1, 2, 0xAF}, {1, 2, 0xAF}},   {{1, 2, 0xB5}, {1, 2, 0xB5}},   {{1, 2, 0x7F}, {1, 2, 0x7F}},
      {{0x00}, {}},
  };
  uint8_t n = 0;
  for (const auto& c : cases) {
    const Bytes blob_key{++n};
    put_stored(blob_key, c.stored);
    auto got = get(blob_key, BlobKeyRing{});
    ASSERT_TRUE(got && *got) << int(n);
    EXPECT_EQ(**got, c.data) << int(n);
  }
}

TEST_F(StoredFormat, RepetitiveDataWithZstd) {
  const Bytes data(1 << 20, 'z');
  const BlobKeyRing ring = BlobKeyRing::from_keys({key(4)});
  const Bytes plain_key = text_bytes_stored_format("plain"), sealed_key = text_bytes_stored_format("sealed");
  ASSERT_TRUE(handle_.put_blob(plain_key, data, {CompressionAlgo::Zstd, {}}));
  ASSERT_TRUE(handle_.put_blob(sealed_key, data, {CompressionAlgo::Zstd, *ring.find(4)}));
  const Bytes plain = stored(plain_key), sealed = stored(sealed_key);
  EXPECT_EQ(plain.back(), 0xA2);
  EXPECT_EQ(sealed.back(), 0xB2);
  EXPECT_LT(plain.size(), 1000u);
  EXPECT_EQ(sealed.size(), plain.size() - 1 + 37);  // the same frame, sealed
  EXPECT_EQ(**get(sealed_key, ring), data);
}

TEST_F(StoredFormat, SealedValuesOpenOnlyUnderTheirKeyAndMarker) {
  const BlobKeyRing ring = BlobKeyRing::from_keys({key(2)});
  const Bytes a = text_bytes_stored_format("blob a"), b = text_bytes_stored_format("blob b");
  ASSERT_TRUE(handle_.put_blob(a, Bytes(400, 'q'), {CompressionAlgo::Lz4, *ring.find(2)}));
  Bytes sealed = stored(a);
  ASSERT_EQ(sealed.back(), 0xB1);

  put_stored(b, sealed);  // moved under another blob key
  auto moved = get(b, ring);
  ASSERT_FALSE(moved);
  EXPECT_EQ(text_of(moved.error(), trc::Key::Details), "Authentication failed");

  sealed.back() = 0xB0;  // marker changed
  const Bytes c = text_bytes_stored_format("blob c");
  put_stored(c, sealed);
  auto remarked = get(c, ring);
  ASSERT_FALSE(remarked);
  EXPECT_EQ(text_of(remarked.error(), trc::Key::Details), "Authentication failed");
}

TEST_F(StoredFormat, ZstdFramesAndTheirDictionaries) {
  // A frame written through a dictionary slot names no dictionary and decodes.
  const Bytes data = text_bytes_stored_format(std::string(2000, 'd') + "dictionary framed");
  auto frame = codec::compress::zstd_compress(0, data, 1);
  ASSERT_TRUE(frame);
  Bytes framed = *frame;
  framed.push_back(0xA2);
  put_stored(text_bytes_stored_format("dict"), framed);
  EXPECT_EQ(**get(text_bytes_stored_format("dict"), BlobKeyRing{}), data);

  // A frame naming a dictionary id that is none of ours: magic, header byte
  // (single segment, 4-byte dictionary id), id 0xFFFFFFFE, content size 0,
  // one empty last raw block, then the zstd trailer.
  const Bytes unknown{0x28, 0xB5, 0x2F, 0xFD, 0x23, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0xA2};
  put_stored(text_bytes_stored_format("unknown"), unknown);
  auto r = get(text_bytes_stored_format("unknown"), BlobKeyRing{});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.decompress-error");
  EXPECT_EQ(text_of(r.error(), trc::Key::Reason), "unknown compression dictionary 4294967294");
}

}  // namespace
}  // namespace v1::store::blob
