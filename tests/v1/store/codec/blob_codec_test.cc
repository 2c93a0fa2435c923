#include <gtest/gtest.h>

#include <random>

#include "v1/store/error_helpers.h"
#include "v1/store/codec/blob_codec.h"

namespace v1::store::codec::blob_codec {
namespace {

using v1::store::testing::context_keys;
using v1::store::testing::event_name;
using v1::store::testing::text_of;
using v1::store::testing::uint_of;
using Keys = std::vector<std::string>;

BlobKeyEntry entry(uint32_t id, uint16_t cipher, uint8_t fill = 0x11) {
  BlobKeyEntry::Secret s;
  s.fill(fill);
  return BlobKeyEntry::from_secret(id, cipher, s);
}

Bytes random_bytes(std::size_t n) {
  std::mt19937 rng(3);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

const Bytes kBlobKey{'b', 'l', 'o', 'b'};

TEST(BlobKeyEntry, FromText) {
  const std::string good = "ESIzRFVmd4iZqrvM3e7/ABEiM0RVZneImaq7zN3u/wA=";  // 32 bytes
  auto e = BlobKeyEntry::create(7, 1, "  " + good + "\n");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_id(), 7u);
  EXPECT_EQ(e->cipher(), 1);
  EXPECT_EQ(e->secret()[0], 0x11);
  EXPECT_EQ(e->secret()[31], 0x00);
  EXPECT_EQ(BlobKeyEntry::create(1, 0, "ESIzRFVmd4iZqrvM3e7/ABEiM0RVZneI").error(), BlobKeyError::WrongLength);
  EXPECT_EQ(BlobKeyEntry::create(1, 0, "ESIzRFVmd4iZqrvM3e7*ABEiM0RVZneImaq7zN3u/wA=").error(), BlobKeyError::NotBase64);
  EXPECT_EQ(BlobKeyEntry::create(1, 0, "ESI").error(), BlobKeyError::NotBase64);
  EXPECT_EQ(blob_key_error_text(BlobKeyError::NotBase64), "Symmetric key is not valid base64");
  EXPECT_EQ(blob_key_error_text(BlobKeyError::WrongLength), "Symmetric key must decode to exactly 32 bytes");
}

TEST(KeyRing, SortedOnePerId) {
  KeyRing ring = KeyRing::from_keys({entry(7, 0, 1), entry(3, 0), entry(7, 0, 2)});
  ASSERT_EQ(ring.entries().size(), 2u);
  EXPECT_EQ(ring.entries()[0].key_id(), 3u);
  EXPECT_EQ(ring.entries()[1].key_id(), 7u);
  EXPECT_EQ(ring.find(7)->secret()[0], 1);
  EXPECT_EQ(ring.find(5), nullptr);
}

TEST(BlobCodec, PlainAndCompressedRoundTrips) {
  const Bytes text(4000, 'q');
  const Bytes noise = random_bytes(500);
  KeyRing ring;
  struct Case {
    CompressionAlgo algo;
    const Bytes* data;
    uint8_t trailer;
  };
  const Case cases[] = {{CompressionAlgo::None, &text, 0x00}, {CompressionAlgo::Zstd, &text, 0xA2},
                        {CompressionAlgo::Lz4, &text, 0xA1},  {CompressionAlgo::Zstd, &noise, 0x00},
                        {CompressionAlgo::Lz4, &noise, 0x00}};
  for (const auto& c : cases) {
    auto stored = encode(kBlobKey, *c.data, c.algo, std::monostate{});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->back(), c.trailer);
    EXPECT_EQ(*decode(kBlobKey, *stored, ring), *c.data);
  }
  EXPECT_EQ(*decode(kBlobKey, Bytes{}, ring), Bytes{});
  EXPECT_EQ(*decode(kBlobKey, Bytes{1, 2, 0xA0}, ring), (Bytes{1, 2}));
  for (uint8_t t : {0xA3, 0xB3, 0x7F}) EXPECT_EQ(*decode(kBlobKey, Bytes{1, t}, ring), (Bytes{1, t}));
}

TEST(BlobCodec, EncryptedRoundTripsWithBothCiphers) {
  const Bytes text(4000, 'q');
  const Bytes noise = random_bytes(300);
  KeyRing ring = KeyRing::from_keys({entry(1, 0), entry(2, 1, 0x22)});
  for (uint32_t id : {1u, 2u}) {
    for (auto algo : {CompressionAlgo::None, CompressionAlgo::Lz4, CompressionAlgo::Zstd}) {
      auto stored = encode(kBlobKey, text, algo, *ring.find(id));
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->back(), algo == CompressionAlgo::None ? 0xB0 : algo == CompressionAlgo::Lz4 ? 0xB1 : 0xB2);
      EXPECT_EQ(*decode(kBlobKey, *stored, ring), text);
    }
    auto incompressible = encode(kBlobKey, noise, CompressionAlgo::Zstd, *ring.find(id));
    EXPECT_EQ(incompressible->back(), 0xB0);
    EXPECT_EQ(incompressible->size(), noise.size() + 37);
  }
  // Same data and key, fresh salts.
  EXPECT_NE(*encode(kBlobKey, text, CompressionAlgo::None, *ring.find(1)),
            *encode(kBlobKey, text, CompressionAlgo::None, *ring.find(1)));
}

TEST(BlobCodec, EncryptedBlobLengthLimits) {
  KeyRing ring = KeyRing::from_keys({entry(1, 0)});
  auto empty = encode(kBlobKey, Bytes{}, CompressionAlgo::None, *ring.find(1));
  ASSERT_EQ(empty->size(), 37u);
  auto decoded = decode(kBlobKey, *empty, ring);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->empty());

  Bytes short_blob(empty->begin() + 1, empty->end());
  auto r = decode(kBlobKey, short_blob, ring);
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.decrypt-error");
  EXPECT_EQ(context_keys(r.error()), (Keys{"key", "details"}));
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Truncated encrypted blob");
}

TEST(BlobCodec, TamperingFailsAuthentication) {
  KeyRing ring = KeyRing::from_keys({entry(1, 0), entry(2, 0)});
  const Bytes data{'s', 'e', 'c', 'r', 'e', 't'};
  const Bytes stored = *encode(kBlobKey, data, CompressionAlgo::None, *ring.find(1));
  const std::size_t n = stored.size();
  // Offsets: ciphertext 0..5, tag, salt, key id, trailer.
  const std::size_t positions[] = {0, n - 37 + 1, n - 21 + 2, n - 1};
  for (std::size_t pos : positions) {
    Bytes bad = stored;
    bad[pos] = pos == n - 1 ? 0xB2 : static_cast<uint8_t>(bad[pos] ^ 0x01);
    auto r = decode(kBlobKey, bad, ring);
    ASSERT_FALSE(r) << pos;
    EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Authentication failed") << pos;
    EXPECT_EQ(context_keys(r.error()), (Keys{"id", "key", "details"}));
  }
  Bytes other_trailer = stored;
  other_trailer.back() = 0xB1;
  EXPECT_FALSE(decode(kBlobKey, other_trailer, ring));
  // A changed blob key.
  EXPECT_EQ(text_of(decode(Bytes{'b', 'l', 'o', 'c'}, stored, ring).error(), trc::Key::Details),
            "Authentication failed");
  // A key id with an entry, and one without.
  Bytes moved = stored;
  moved[n - 5] = 2;
  EXPECT_EQ(text_of(decode(kBlobKey, moved, ring).error(), trc::Key::Details), "Authentication failed");
  moved[n - 5] = 9;
  auto missing = decode(kBlobKey, moved, ring);
  EXPECT_EQ(text_of(missing.error(), trc::Key::Details), "Encryption key not available");
  EXPECT_EQ(uint_of(missing.error(), trc::Key::Id), 9u);
}

TEST(BlobCodec, MissingWritingKeyAndDecompressFailures) {
  auto r = encode(kBlobKey, Bytes{1}, CompressionAlgo::None, MissingKey{4});
  ASSERT_FALSE(r);
  EXPECT_EQ(context_keys(r.error()), (Keys{"id", "key", "details"}));
  EXPECT_EQ(uint_of(r.error(), trc::Key::Id), 4u);

  KeyRing ring;
  auto lz4 = decode(kBlobKey, Bytes{9, 0, 0, 0, 0xF0, 0xA1}, ring);  // a literal run past the end
  ASSERT_FALSE(lz4);
  EXPECT_EQ(event_name(lz4.error()), "store.decompress-error");
  EXPECT_EQ(context_keys(lz4.error()), (Keys{"reason", "key", "causedBy"}));
  EXPECT_EQ(v1::store::testing::bytes_of(lz4.error(), trc::Key::Key), kBlobKey);

  // A zstd frame without a declared content size.
  auto zstd = decode(kBlobKey, Bytes{0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x00, 0x01, 0x00, 0x00, 0xA2}, ring);
  ASSERT_FALSE(zstd);
  EXPECT_EQ(text_of(zstd.error(), trc::Key::Reason), "compression frame declares no content size");
}

TEST(BlobCodec, DerivedKeysAreStablePerSalt) {
  const BlobKeyEntry e = entry(1, 0);
  std::array<uint8_t, 16> salt{};
  auto a = derive_key(e, salt);
  auto b = derive_key(e, salt);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->key, b->key);
  EXPECT_EQ(a->nonce, b->nonce);
  salt[0] = 1;
  EXPECT_NE(derive_key(e, salt)->key, a->key);
  EXPECT_NE(derive_key(entry(1, 1), salt)->key, derive_key(e, salt)->key);  // the cipher is part of the info
}

}  // namespace
}  // namespace v1::store::codec::blob_codec
