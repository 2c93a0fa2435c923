#include "v1/store/blob/blob_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "platform/hash/xxh3.h"
#include "support/temp_dir.h"
#include "v1/store/blob/fs_store.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/error_helpers.h"
#include "support/sqlite_store.h"
#include "v1/store/postgres/test_database.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"

namespace v1::store::blob {
namespace {

namespace fs = std::filesystem;
using v1::store::testing::context_keys;
using v1::store::testing::event_name;
using v1::store::testing::text_of;
using v1::store::testing::uint_of;
using Keys = std::vector<std::string>;

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// The value of a successful result; a failure fails the test.
template <class T>
T must(Result<T> r) {
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  if (!r) return T{};
  return std::move(*r);
}

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes noise(std::size_t n, uint32_t seed = 7) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

Bytes hash_key(uint8_t seed) {
  Bytes k(32);
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(seed * 31 + i);
  return k;
}

BlobEncryptionKey key_entry(uint32_t id, SymmetricCipher cipher, uint8_t fill) {
  BlobKeyEntry::Secret secret;
  secret.fill(fill);
  return BlobKeyEntry::from_secret(id, static_cast<uint16_t>(cipher), secret);
}

bool has_caused_by(const Error& e) {
  const Keys keys = context_keys(e);
  return std::find(keys.begin(), keys.end(), "causedBy") != keys.end();
}

// --- the handle over each real back end -------------------------------------------

struct BackendCase {
  std::string name;
  std::function<BlobStore(const tw::testing::TempDir&)> open;
  // The data store lives in a database of the test PostgreSQL server.
  bool postgres = false;
};
void PrintTo(const BackendCase& c, std::ostream* os) { *os << c.name; }

class BlobStoreOnBackend : public ::testing::TestWithParam<BackendCase> {
 protected:
  void SetUp() override {
    if (db_ && db_->missing) {
      if (tw::testing::in_ci()) FAIL() << *db_->missing;
      GTEST_SKIP() << *db_->missing;
    }
  }

  tw::testing::TempDir dir_;
  std::unique_ptr<postgres::testing::TestDatabase> db_ =
      GetParam().postgres ? std::make_unique<postgres::testing::TestDatabase>() : nullptr;
  BlobStore store_ = db_ ? BlobStore(Store(db_->open_with_tables())) : GetParam().open(dir_);
};

BlobStore open_file_system(const tw::testing::TempDir& dir) {
  auto s = FsStore::open({(dir / "blobs").string(), 2});
  EXPECT_TRUE(s);
  return *s;
}

BlobStore open_sqlite(const tw::testing::TempDir& dir) {
  return BlobStore(Store(tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(dir / "data.sqlite")));
}

TEST_P(BlobStoreOnBackend, CodecTableRoundTrips) {
  const BlobKeyRing ring = BlobKeyRing::from_keys(
      {key_entry(3, SymmetricCipher::Aes256Gcm, 0x33), key_entry(9, SymmetricCipher::ChaCha20Poly1305, 0x99)});
  const BlobKeyRing wrong = BlobKeyRing::from_keys(
      {key_entry(3, SymmetricCipher::Aes256Gcm, 0x34), key_entry(9, SymmetricCipher::ChaCha20Poly1305, 0x98)});
  Bytes data = text_bytes(std::string(3000, 'm'));
  const Bytes tail = noise(200);
  data.insert(data.end(), tail.begin(), tail.end());

  struct Case {
    CompressionAlgo algo;
    std::optional<uint32_t> key_id;
    uint8_t trailer;
  };
  const Case cases[] = {
      {CompressionAlgo::None, std::nullopt, 0x00}, {CompressionAlgo::Lz4, std::nullopt, 0xA1},
      {CompressionAlgo::Zstd, std::nullopt, 0xA2}, {CompressionAlgo::None, 3, 0xB0},
      {CompressionAlgo::Lz4, 3, 0xB1},             {CompressionAlgo::Zstd, 3, 0xB2},
      {CompressionAlgo::None, 9, 0xB0},            {CompressionAlgo::Lz4, 9, 0xB1},
      {CompressionAlgo::Zstd, 9, 0xB2},
  };
  uint8_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << int(n));
    const Bytes key = hash_key(++n);
    BlobCodecSettings settings{c.algo, {}};
    if (c.key_id) settings.encryption = *ring.find(*c.key_id);
    ASSERT_TRUE(store_.put_blob(key, data, settings));

    auto stored = store_.get_blob_raw(key, BlobRange::whole());
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->back(), c.trailer);
    if (c.algo == CompressionAlgo::None) {
      EXPECT_EQ((*stored)->size(), data.size() + (c.key_id ? 37 : 1));
    }

    EXPECT_EQ(must(store_.get_blob(key, ring)), data);
    if (c.key_id) {
      auto refused = store_.get_blob(key, wrong);
      ASSERT_FALSE(refused);
      EXPECT_EQ(event_name(refused.error()), "store.decrypt-error");
      EXPECT_EQ(context_keys(refused.error()), (Keys{"id", "key", "details"}));  // no dispatch location
      EXPECT_EQ(text_of(refused.error(), trc::Key::Details), "Authentication failed");
      auto no_key = store_.get_blob(key, BlobKeyRing{});
      ASSERT_FALSE(no_key);
      EXPECT_EQ(text_of(no_key.error(), trc::Key::Details), "Encryption key not available");
      EXPECT_EQ(uint_of(no_key.error(), trc::Key::Id), *c.key_id);
    }
  }
}

TEST_P(BlobStoreOnBackend, StoredBytesOfFixedCases) {
  const BlobKeyRing ring = BlobKeyRing::from_keys({key_entry(1, SymmetricCipher::Aes256Gcm, 0x11)});
  const Bytes abc = hash_key(1);
  ASSERT_TRUE(store_.put_blob(abc, text_bytes("abc"), {CompressionAlgo::None, {}}));
  EXPECT_EQ(must(store_.get_blob_raw(abc, {})), (Bytes{0x61, 0x62, 0x63, 0x00}));

  const Bytes ten = hash_key(2);  // LZ4 saves nothing on ten bytes: stored plain
  ASSERT_TRUE(store_.put_blob(ten, text_bytes("0123456789"), {CompressionAlgo::Lz4, {}}));
  EXPECT_EQ(must(store_.get_blob_raw(ten, {})), text_bytes(std::string("0123456789") + '\0'));

  const Bytes sealed = hash_key(3);
  ASSERT_TRUE(store_.put_blob(sealed, noise(100), {CompressionAlgo::None, *ring.find(1)}));
  auto raw = must(store_.get_blob_raw(sealed, {}));
  ASSERT_TRUE(raw);
  ASSERT_EQ(raw->size(), 137u);
  EXPECT_EQ(raw->back(), 0xB0);
  EXPECT_EQ(Bytes(raw->end() - 5, raw->end() - 1), (Bytes{1, 0, 0, 0}));  // key id, little-endian
  EXPECT_EQ(must(store_.get_blob(sealed, ring)), noise(100));
}

TEST_P(BlobStoreOnBackend, RangesApplyToTheDecodedValue) {
  const BlobKeyRing ring = BlobKeyRing::from_keys({key_entry(5, SymmetricCipher::ChaCha20Poly1305, 0x55)});
  const Bytes key = hash_key(4);
  ASSERT_TRUE(store_.put_blob(key, text_bytes("0123456789"), {CompressionAlgo::Zstd, *ring.find(5)}));
  struct Case {
    uint64_t start, end;
    std::string want;
  };
  const Case cases[] = {
      {0, kMax, "0123456789"}, {0, 4, "0123"}, {0, 20, "0123456789"}, {5, kMax, ""},
      {5, 10, "56789"},        {7, 3, ""},     {3, 3, ""},
  };
  for (const auto& c : cases) {
    auto got = store_.get_blob(key, ring, {c.start, c.end});
    ASSERT_TRUE(got && *got) << c.start << ".." << c.end;
    EXPECT_EQ(std::string((*got)->begin(), (*got)->end()), c.want) << c.start << ".." << c.end;
  }
}

TEST_P(BlobStoreOnBackend, AbsenceProbesAndDeletes) {
  const Bytes key = hash_key(5);
  EXPECT_EQ(must(store_.get_blob(key, BlobKeyRing{})), std::nullopt);
  EXPECT_EQ(must(store_.get_blob_raw(key, BlobRange::first_byte())), std::nullopt);
  EXPECT_FALSE(must(store_.delete_blob(key)));

  ASSERT_TRUE(store_.put_blob(key, text_bytes("xyz"), {CompressionAlgo::None, {}}));
  EXPECT_EQ(must(store_.get_blob_raw(key, BlobRange::first_byte())), text_bytes("x"));
  EXPECT_TRUE(must(store_.delete_blob(key)));
  EXPECT_EQ(must(store_.get_blob_raw(key, BlobRange::first_byte())), std::nullopt);
  EXPECT_FALSE(must(store_.delete_blob(key)));

  // A fixed-name global blob.
  const Bytes named = text_bytes("TARNWICK_SPAM_TRAIN_DATA.lz4");
  ASSERT_TRUE(store_.put_blob(named, noise(5000), {}));
  EXPECT_EQ(must(store_.get_blob(named, BlobKeyRing{})), noise(5000));
}

TEST_P(BlobStoreOnBackend, UnavailableWritingKeyStoresNothing) {
  const Bytes key = hash_key(6);
  auto r = store_.put_blob(key, text_bytes("data"), {CompressionAlgo::Lz4, codec::blob_codec::MissingKey{12}});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.decrypt-error");
  EXPECT_EQ(context_keys(r.error()), (Keys{"id", "key", "details"}));
  EXPECT_EQ(text_of(r.error(), trc::Key::Details), "Encryption key not available");
  EXPECT_EQ(uint_of(r.error(), trc::Key::Id), 12u);
  EXPECT_EQ(must(store_.get_blob_raw(key, {})), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Backends, BlobStoreOnBackend,
                         ::testing::Values(BackendCase{"FileSystem", open_file_system},
                                           BackendCase{"Sqlite", open_sqlite},
                                           BackendCase{"Postgres", nullptr, true}),
                         [](const auto& info) { return info.param.name; });

// --- errors of the dispatch ---------------------------------------------------------

TEST(BlobStoreDispatch, DataStoreOfKindNone) {
  BlobStore none{Store()};
  const Bytes key = hash_key(1);
  auto get = none.get_blob(key, BlobKeyRing{});
  auto put = none.put_blob(key, text_bytes("x"), {});
  auto del = none.delete_blob(key);
  auto raw = none.get_blob_raw(key, BlobRange::first_byte());
  ASSERT_FALSE(get);
  ASSERT_FALSE(put);
  ASSERT_FALSE(del);
  ASSERT_FALSE(raw);
  for (const Error* e : {&get.error(), &put.error(), &del.error(), &raw.error()}) {
    EXPECT_EQ(event_name(*e), "store.not-configured");
  }
  EXPECT_EQ(context_keys(get.error()), Keys{"causedBy"});
  EXPECT_EQ(context_keys(put.error()), Keys{"causedBy"});
  EXPECT_EQ(context_keys(del.error()), Keys{"causedBy"});
  EXPECT_EQ(context_keys(raw.error()), Keys{});
  // One location per operation.
  const std::string g = text_of(get.error(), trc::Key::CausedBy);
  const std::string p = text_of(put.error(), trc::Key::CausedBy);
  const std::string d = text_of(del.error(), trc::Key::CausedBy);
  EXPECT_NE(g, p);
  EXPECT_NE(p, d);
  EXPECT_NE(g, d);
  EXPECT_NE(g.find("blob_store.cc:"), std::string::npos) << g;
}

TEST(BlobStoreDispatch, DecodeFailuresCarryOnlyTheCodecLocation) {
  // A stored LZ4 value whose block runs past its end, written below the
  // handle.
  tw::testing::TempDir dir;
  auto fs = std::make_shared<const FsStore>(dir.path(), 2);
  const Bytes key = hash_key(7);
  ASSERT_TRUE(fs->put_blob(key, Bytes{9, 0, 0, 0, 0xF0, 0xA1}));
  auto r = BlobStore(fs).get_blob(key, BlobKeyRing{});
  ASSERT_FALSE(r);
  EXPECT_EQ(event_name(r.error()), "store.decompress-error");
  EXPECT_EQ(context_keys(r.error()), (Keys{"reason", "key", "causedBy"}));
  EXPECT_EQ(text_of(r.error(), trc::Key::CausedBy).find("blob_store.cc"), std::string::npos);
}

TEST(BlobStoreDispatch, DataStoresWithoutBlobsYet) {
  BlobStore memory{Store(EphemeralStore::create())};
  auto raw = memory.get_blob_raw(hash_key(1), {});
  ASSERT_FALSE(raw);
  EXPECT_EQ(event_name(raw.error()), "store.not-supported");
  EXPECT_EQ(text_of(raw.error(), trc::Key::Details), "in-memory data store blobs are not yet available");
  auto put = memory.put_blob(hash_key(1), text_bytes("x"), {});
  ASSERT_FALSE(put);
  EXPECT_EQ(context_keys(put.error()), (Keys{"details", "causedBy"}));
}

TEST(BlobStoreDispatch, BackEndFailuresCarryTheDispatchLocation) {
  tw::testing::TempDir dir;
  const Bytes key = hash_key(2);
  {
    auto rw = tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(dir / "data.sqlite");
    ASSERT_TRUE(BlobStore(Store(rw)).put_blob(key, text_bytes("kept"), {}));
  }
  auto ro = sqlite::SqliteStore::open_read_only(tw::testing::sqlite_settings<sqlite::SqliteStore>(dir / "data.sqlite"));
  ASSERT_TRUE(ro) << ro.error();
  BlobStore read_only{Store(*ro)};
  EXPECT_EQ(must(read_only.get_blob(key, BlobKeyRing{})), text_bytes("kept"));
  auto put = read_only.put_blob(key, text_bytes("new"), {});
  ASSERT_FALSE(put);
  EXPECT_EQ(event_name(put.error()), "store.sqlite-error");
  EXPECT_TRUE(has_caused_by(put.error()));
  auto del = read_only.delete_blob(key);
  ASSERT_FALSE(del);
  EXPECT_EQ(context_keys(del.error()).back(), "causedBy");

  std::ofstream(dir / "file") << "a file where the blob root should be";
  BlobStore files{std::make_shared<const FsStore>(dir / "file", 2)};
  auto fs_put = files.put_blob(key, text_bytes("x"), {});
  ASSERT_FALSE(fs_put);
  EXPECT_EQ(event_name(fs_put.error()), "store.filesystem-error");
  EXPECT_EQ(context_keys(fs_put.error()), (Keys{"reason", "causedBy"}));
}

TEST(BlobStoreDispatch, S3IsNotYetAvailable) {
  BlobStore s3{std::shared_ptr<const S3Store>()};
  EXPECT_EQ(s3.kind(), BlobStore::Kind::S3);
  auto raw = s3.get_blob_raw(hash_key(1), {});
  ASSERT_FALSE(raw);
  EXPECT_EQ(event_name(raw.error()), "store.not-supported");
  EXPECT_EQ(text_of(raw.error(), trc::Key::Details), "S3 store blobs are not yet available");
}

// --- sharded stores -----------------------------------------------------------------

TEST(ShardedBlobStore, StandardXxh3PicksTheShard) {
  // XXH3-64 of the empty input, seed 0: the standard value.
  EXPECT_EQ(platform::hash::xxh3_64(ByteView{}), 0x2D06800538D394C2ull);

  tw::testing::TempDir dir;
  std::vector<BlobStore> members;
  std::vector<std::shared_ptr<const FsStore>> fs_members;
  for (const char* name : {"a", "b"}) {
    ASSERT_TRUE(FsStore::open({(dir / name).string(), 2}));
    fs_members.push_back(std::make_shared<const FsStore>(dir / name, 2));
    members.emplace_back(fs_members.back());
  }
  auto sharded = BlobStore::sharded(members);
  ASSERT_TRUE(sharded);
  auto reversed = BlobStore::sharded({members[1], members[0]});
  ASSERT_TRUE(reversed);
  EXPECT_EQ(sharded->kind(), BlobStore::Kind::Sharded);

  std::size_t on_shard[2] = {0, 0};
  for (uint8_t i = 0; i < 24; ++i) {
    const Bytes key = hash_key(i);
    const Bytes data = noise(64, i);
    ASSERT_TRUE(sharded->put_blob(key, data, {CompressionAlgo::None, {}}));
    const std::size_t index = platform::hash::xxh3_64(key) % 2;
    EXPECT_EQ(sharded->shards()->shard_index(key), index);
    ++on_shard[index];
    EXPECT_TRUE(must(fs_members[index]->get_blob(key, {})));
    EXPECT_FALSE(must(fs_members[1 - index]->get_blob(key, {})));
    EXPECT_EQ(must(sharded->get_blob(key, BlobKeyRing{})), data);
    // Another order of the same shards looks on the other shard and misses.
    EXPECT_EQ(must(reversed->get_blob(key, BlobKeyRing{})), std::nullopt);
    EXPECT_FALSE(must(reversed->delete_blob(key)));
    EXPECT_TRUE(must(sharded->delete_blob(key)));
    EXPECT_EQ(must(sharded->get_blob_raw(key, BlobRange::first_byte())), std::nullopt);
  }
  EXPECT_GT(on_shard[0], 0u);
  EXPECT_GT(on_shard[1], 0u);
}

TEST(ShardedBlobStore, NeedsTwoUnshardedShards) {
  tw::testing::TempDir dir;
  BlobStore one{std::make_shared<const FsStore>(dir.path(), 0)};
  EXPECT_FALSE(BlobStore::sharded({}));
  EXPECT_FALSE(BlobStore::sharded({one}));
  auto two = BlobStore::sharded({one, one});
  ASSERT_TRUE(two);
  EXPECT_FALSE(BlobStore::sharded({*two, one}));
  // A shard failure is a back-end failure of the sharded store.
  auto mixed = BlobStore::sharded({BlobStore(Store()), BlobStore(Store())});
  ASSERT_TRUE(mixed);
  auto put = mixed->put_blob(hash_key(1), text_bytes("x"), {});
  ASSERT_FALSE(put);
  EXPECT_EQ(context_keys(put.error()), Keys{"causedBy"});
}

}  // namespace
}  // namespace v1::store::blob
