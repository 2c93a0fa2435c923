// The blob store and the blob encryption keys a v1 store's settings describe,
// read from settings records in a SQLite store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "source_v1/source_v1.h"
#include "v1/registry/object.h"
#include "v1/registry/object_type.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/symmetric_key.h"
#include "v1/store/postgres/test_database.h"
#include "v1_store.h"

namespace source_v1 {
namespace {

namespace schema = v1::registry::schema;

// Base64 of 32 and of 31 bytes.
constexpr const char* kKey32 = "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE=";
constexpr const char* kKey31 = "QkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQg==";

model::BlobHash access_blob_hash(uint8_t n) {
  model::BlobHash h{};
  h.fill(n);
  return h;
}

class BlobAccess : public test_support::V1Store {
 protected:
  static v1::store::Raw settings_key(uint16_t kind, uint64_t id) {
    v1::store::Bytes key;
    platform::codec::put_fixed_be<uint16_t>(key, kind);
    platform::codec::put_fixed_be<uint64_t>(key, id);
    return v1::store::Raw{std::move(key), v1::store::registry_object_subspace(kind)};
  }

  template <class T>
  void put_settings(uint64_t id, T record) {
    v1::store::WriteBatch b;
    b.set(settings_key(T::kKind, id), v1::registry::Object::from(std::move(record)).encode());
    commit(b);
  }

  void remove_key_settings(uint64_t id) {
    v1::store::WriteBatch b;
    b.clear(settings_key(schema::SymmetricKey::kKind, id));
    commit(b);
  }

  void put_blob_store(schema::BlobStore settings) {
    put_settings(v1::registry::ObjectType::kSingletonId, std::move(settings));
  }

  static schema::BlobStore file_system_store(const std::string& path) {
    schema::BlobStore s;
    s.variant = schema::BlobStore::kFileSystem;
    s.fileSystem.path = path;
    return s;
  }

  static schema::SymmetricKey value_key(std::string text, std::string description, std::string fingerprint = "") {
    schema::SymmetricKey k;
    k.description = std::move(description);
    k.key.variant = schema::SecretKey::kValue;
    k.key.value.secret = std::move(text);
    k.fingerprint = std::move(fingerprint);
    return k;
  }

  static std::string fingerprint_of(uint32_t id, const char* text, uint16_t cipher = 0) {
    auto entry = v1::store::BlobKeyEntry::create(id, cipher, text);
    EXPECT_TRUE(entry);
    return entry ? v1::store::blob_key_fingerprint(*entry) : std::string();
  }
};

TEST_F(BlobAccess, WithoutSettingsTheDataStoreHoldsTheBlobs) {
  ASSERT_TRUE(v1::store::BlobStore(store_).put_blob(access_blob_hash(2), v1::store::Bytes{7, 8},
                                                     v1::store::BlobCodecSettings{}));
  SourceV1 source(store_);
  ASSERT_TRUE(source.blob_store());
  EXPECT_EQ(source.open_blob_store()->kind(), v1::store::BlobStore::Kind::Store);
  auto exist = source.blobs_exist({access_blob_hash(1), access_blob_hash(2), access_blob_hash(3)});
  ASSERT_TRUE(exist) << exist.error().to_string();
  EXPECT_EQ(*exist, (std::vector<bool>{false, true, false}));
  auto read = source.read_blob(access_blob_hash(2));
  ASSERT_TRUE(read) << read.error().to_string();
  ASSERT_TRUE(*read);
  EXPECT_EQ(***read, (std::vector<uint8_t>{7, 8}));
}

TEST_F(BlobAccess, FileSystemDirectoryMustExist) {
  const std::string missing = (dir_ / "missing").string();
  put_blob_store(file_system_store("/srv/blobs"));
  {
    SourceV1 source(store_, PathMap([&](std::string_view) { return missing; }));
    auto opened = source.blob_store();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(),
              model::Error(model::ErrorClass::Fatal, "the v1 file system blob store " + missing + " does not exist"));
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A failed open is tried again: once the directory exists it opens.
    std::filesystem::create_directories(missing);
    auto again = source.open_blob_store();
    ASSERT_TRUE(again) << again.error().to_string();
    EXPECT_EQ(again->kind(), v1::store::BlobStore::Kind::FileSystem);
  }
  SourceV1 unmapped(store_);
  auto stored_path = unmapped.blob_store();
  ASSERT_FALSE(stored_path);
  EXPECT_EQ(stored_path.error().message(), "the v1 file system blob store /srv/blobs does not exist");
}

TEST_F(BlobAccess, BackEndsByVariant) {
  struct Case {
    uint16_t variant;
    std::optional<std::string> error;  // none: opens
  };
  const std::vector<Case> cases{
      {schema::BlobStore::kDefault, std::nullopt},
      {schema::BlobStore::kSharded, std::nullopt},
      {schema::BlobStore::kAzure, "this binary was not compiled with the configured v1 blob store backend"},
      {schema::BlobStore::kFoundationDb, "this binary was not compiled with the configured v1 blob store backend"},
  };
  for (const Case& c : cases) {
    schema::BlobStore s;
    s.variant = c.variant;
    for (const char* shard : {"shard-a", "shard-b"}) {
      schema::BlobStoreBase member;
      member.variant = schema::BlobStoreBase::kFileSystem;
      member.fileSystem.path = (dir_ / shard).string();
      s.sharded.stores.push_back({0, member});
    }
    put_blob_store(s);
    SourceV1 source(store_);
    auto opened = source.blob_store();
    if (c.error) {
      ASSERT_FALSE(opened) << c.variant;
      EXPECT_EQ(opened.error(), model::Error(model::ErrorClass::Fatal, *c.error));
    } else {
      EXPECT_TRUE(opened) << c.variant << ": " << opened.error().to_string();
    }
  }
}

// A blob store kept in a PostgreSQL database of its own (the test server),
// alone or as a shard.
TEST_F(BlobAccess, PostgresqlBlobStoresOpen) {
  v1::store::postgres::testing::TestDatabase db;
  if (db.missing) {
    if (tw::testing::in_ci()) FAIL() << *db.missing;
    GTEST_SKIP() << *db.missing;
  }
  db.open_with_tables();
  const auto settings = db.settings();
  schema::PostgreSqlStore pg;
  pg.host = settings.host;
  pg.port = settings.port;
  pg.database = settings.database;
  pg.authUsername = settings.user;
  pg.authSecret.variant = schema::SecretKeyOptional::kValue;
  pg.authSecret.value.secret = settings.password.value_or("");

  schema::BlobStore alone;
  alone.variant = schema::BlobStore::kPostgreSql;
  alone.postgreSql = pg;
  put_blob_store(alone);
  {
    SourceV1 source(store_);
    auto opened = source.open_blob_store();
    ASSERT_TRUE(opened) << opened.error().to_string();
    ASSERT_TRUE(opened->put_blob(access_blob_hash(4), v1::store::Bytes{1, 2, 3}, v1::store::BlobCodecSettings{}));
    auto read = source.read_blob(access_blob_hash(4));
    ASSERT_TRUE(read) << read.error().to_string();
    ASSERT_TRUE(*read);
    EXPECT_EQ(***read, (std::vector<uint8_t>{1, 2, 3}));
  }

  schema::BlobStore sharded;
  sharded.variant = schema::BlobStore::kSharded;
  for (int i = 0; i < 2; ++i) {
    schema::BlobStoreBase member;
    member.variant = schema::BlobStoreBase::kPostgreSql;
    member.postgreSql = pg;
    sharded.sharded.stores.push_back({static_cast<uint32_t>(i), member});
  }
  put_blob_store(sharded);
  SourceV1 source(store_);
  auto opened = source.blob_store();
  ASSERT_TRUE(opened) << opened.error().to_string();
}

TEST_F(BlobAccess, KeysLoadedAndCheckedAgainstTheirFingerprints) {
  SourceV1 empty(store_);
  auto none = empty.blob_encryption_keys();
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->entries().empty());

  put_settings(9, value_key(std::string(" ") + kKey32 + "\n", "spaced, no fingerprint"));
  put_settings(4, value_key(kKey32, "checked", fingerprint_of(4, kKey32)));
  SourceV1 source(store_);
  auto ring = source.blob_encryption_keys();
  ASSERT_TRUE(ring) << ring.error().to_string();
  ASSERT_EQ(ring->entries().size(), 2u);
  EXPECT_EQ(ring->entries()[0].key_id(), 4u);
  EXPECT_EQ(ring->entries()[1].key_id(), 9u);
}

TEST_F(BlobAccess, OneBadKeyFailsTheLoad) {
  std::string upper = fingerprint_of(5, kKey32);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    uint64_t id;
    schema::SymmetricKey key;
    std::string reason;
  };
  const std::vector<Case> cases{
      {5, value_key(kKey31, "short"), "Symmetric key must decode to exactly 32 bytes"},
      {5, value_key("QUFB", "not 32"), "Symmetric key must decode to exactly 32 bytes"},
      {5, value_key(kKey32, "upper", upper), "the secret does not match its stored fingerprint"},
      {5, value_key(kKey32, "other cipher", fingerprint_of(5, kKey32, 1)),
       "the secret does not match its stored fingerprint"},
      {uint64_t{1} << 32, value_key(kKey32, "wide"), "its id exceeds 32 bits"},
  };
  for (const Case& c : cases) {
    put_settings(1, value_key(kKey32, "good"));
    put_settings(c.id, c.key);
    SourceV1 source(store_);
    auto ring = source.blob_encryption_keys();
    ASSERT_FALSE(ring) << c.key.description;
    SCOPED_TRACE(ring.error().message());
    EXPECT_EQ(ring.error(),
              model::Error(model::ErrorClass::Fatal, "v1 blob encryption key SymmetricKey/" + std::to_string(c.id) +
                                                         " (" + c.key.description + ") cannot be loaded: " + c.reason));
    remove_key_settings(c.id);
  }
}

TEST_F(BlobAccess, KeyFilesGoThroughThePathMap) {
  const auto file = dir_ / "key.txt";
  std::ofstream(file) << kKey32 << "\n";
  schema::SymmetricKey k;
  k.description = "from a file";
  k.key.variant = schema::SecretKey::kFile;
  k.key.file.filePath = "/etc/server/key.txt";
  put_settings(3, k);
  SourceV1 source(store_, PathMap([&](std::string_view) { return file.string(); }));
  auto ring = source.blob_encryption_keys();
  ASSERT_TRUE(ring) << ring.error().to_string();
  ASSERT_EQ(ring->entries().size(), 1u);
  EXPECT_EQ(ring->entries()[0].key_id(), 3u);
}

}  // namespace

namespace {

// Reverses the bytes and counts its calls.
class Reverse : public ValueTransform {
 public:
  mutable int calls = 0;
  v1::store::Bytes apply(v1::store::ByteView stored) const override {
    ++calls;
    return v1::store::Bytes(stored.rbegin(), stored.rend());
  }
};

TEST(ApplyTransform, OnlyStoredBytesPassThroughTheStoresTransformation) {
  using Stored = std::optional<v1::store::Bytes>;
  const Reverse reverse;
  // A read is its stored value, or an error when `stored` is absent.
  struct Case {
    const char* name;
    std::optional<Stored> stored;
    const ValueTransform* transform;
    std::optional<Stored> want;
    int calls;
  };
  const Case cases[] = {
      {"bytes", Stored{{1, 2, 3}}, &reverse, Stored{{3, 2, 1}}, 1},
      {"empty bytes", Stored{v1::store::Bytes{}}, &reverse, Stored{v1::store::Bytes{}}, 1},
      {"no transformation", Stored{{1, 2}}, nullptr, Stored{{1, 2}}, 0},
      {"absent", Stored{}, &reverse, Stored{}, 0},
      {"error", std::nullopt, &reverse, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reverse.calls = 0;
    RegistryRead read = c.stored ? RegistryRead(*c.stored)
                                 : RegistryRead(std::unexpect, v1::trc::StoreEvent::AssertValueFailed);
    const RegistryRead got = blob::apply_transform(std::move(read), c.transform);
    EXPECT_EQ(reverse.calls, c.calls);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(got.error().to_string(), v1::store::assert_value_failed().to_string());
    }
  }
}

}  // namespace

}  // namespace source_v1
