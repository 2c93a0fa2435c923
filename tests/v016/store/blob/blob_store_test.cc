// The stored form of blobs, the range cut, and the blob operations over the
// SQLite, in-memory, file-system and sharded back ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "v016/store/blob/blob_store.h"
#include "v016/store/blob/file_system_blob_store.h"
#include "v016/store/blob/sharded_blob_store.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/error_helpers.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace v016::store::blob {
namespace {

namespace fs = std::filesystem;
using support::hex;
using support::text_bytes;
using v016::registry::schema::BlobStoreBase;
using v016::registry::schema::FileSystemStore;
using v016::store::testing::bytes_of;
using v016::store::testing::event_name;
using v016::trc::Key;

TEST(BlobEncoding, StoredFormsAreFixedBytes) {
  struct Case {
    const char* name;
    Bytes data;
    CompressionAlgo algo;
    Bytes stored;
  } cases[] = {
      {"empty, uncompressed", {}, CompressionAlgo::None, hex("00")},
      {"text, uncompressed", text_bytes("abc"), CompressionAlgo::None, hex("61 62 63 00")},
      // Length 0, the one-byte block of empty input, the marker.
      {"empty, lz4", {}, CompressionAlgo::Lz4, hex("00 00 00 00 00 A1")},
      // Length 5, a token of five literals, the literals, the marker.
      {"text, lz4", text_bytes("hello"), CompressionAlgo::Lz4, hex("05 00 00 00 50 68 65 6C 6C 6F A1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_blob(c.data, c.algo), c.stored);
    auto back = decode_blob(text_bytes("k"), c.stored);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, c.data);
  }
}

TEST(BlobEncoding, LongPayloadsRoundTripCompressed) {
  Bytes data;
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<uint8_t>(i % 7));
  const Bytes stored = encode_blob(data, CompressionAlgo::Lz4);
  EXPECT_LT(stored.size(), data.size());
  EXPECT_EQ(stored.back(), 0xA1);
  auto back = decode_blob(text_bytes("k"), stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, data);
}

TEST(BlobEncoding, ValuesWithoutMarkerAreThePayload) {
  auto back = decode_blob(text_bytes("k"), text_bytes("hello"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, text_bytes("hello"));
}

TEST(BlobEncoding, UndecodableLz4ValuesFailWithTheKey) {
  const Bytes key = text_bytes("blob-key");
  for (const Bytes& stored : {
           hex("00 00 A1"),                          // no block
           hex("00 00 00 00 A1"),                    // the length field alone
           hex("03 00 00 00 50 68 65 6C 6C 6F A1"),  // yields 5 bytes, declares 3
           hex("05 00 00 00 60 68 65 A1"),           // literals run past the block
       }) {
    SCOPED_TRACE(::testing::PrintToString(stored));
    auto r = decode_blob(key, stored);
    ASSERT_FALSE(r);
    EXPECT_EQ(event_name(r.error()), "store.decompress-error");
    EXPECT_EQ(bytes_of(r.error(), Key::Key), key);
    EXPECT_NE(r.error().event().find(Key::Reason), nullptr);
  }
}

TEST(BlobRange, CutsAsTheRangeSays) {
  const Bytes payload = hex("00 01 02 03 04 05 06 07 08 09");
  struct Case {
    ByteRange range;
    Bytes want;
  } cases[] = {
      {{0, 4}, hex("00 01 02 03")},
      {{0, 20}, payload},
      {ByteRange::whole(), payload},
      {{2, 5}, hex("02 03 04")},
      {{5, 5}, {}},
      {{6, 3}, {}},
      {{8, 20}, {}},  // the end is not clipped after a later start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.range.start << ".." << c.range.end);
    EXPECT_EQ(cut_range(payload, c.range), c.want);
  }
}

TEST(BlobFileNames, KeysNameTheirFiles) {
  EXPECT_EQ(blob_file_name(text_bytes("abc")), "mfrgg");
  EXPECT_EQ(blob_file_name(hex("FF FF FF FF FF")), "33333333");
  EXPECT_EQ(blob_file_name(hex("01")).size(), 2u);
  EXPECT_EQ(blob_file_name(Bytes(32, 0)), std::string(52, 'a'));
}

TEST(BlobFileNames, DirectoriesFollowTheFirstKeyBytes) {
  struct Case {
    uint64_t depth;
    Bytes key;
    const char* rel;
  } cases[] = {
      {2, text_bytes("abc"), "61/62/mfrgg"},
      {0, text_bytes("abc"), "mfrgg"},
      {5, text_bytes("abc"), "61/62/63/mfrgg"},
      {9, hex("01 02 03 04 05 06"), "1/2/3/4/5/aebagbafay"},
      {2, hex("0A 00 0B"), "a/0/biaaw"},
      {2, Bytes(32, 0), "0/0/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
  };
  tw::testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel);
    auto store = FileSystemBlobStore::open(FileSystemStore{(dir / "b").string(), c.depth});
    ASSERT_TRUE(store) << store.error();
    EXPECT_EQ((*store)->blob_path(c.key), dir / "b" / c.rel);
  }
}

// The blob operations behave alike over every back end.
struct BackEnd {
  const char* name;
  std::function<BlobStore(const tw::testing::TempDir&)> make;
  bool delete_of_missing;  // the back end's flag for a key never written
};

class BlobOperations : public ::testing::TestWithParam<BackEnd> {};

TEST_P(BlobOperations, PutGetDeleteRoundTrip) {
  tw::testing::TempDir dir;
  const BlobStore blobs = GetParam().make(dir);
  const Bytes key = hex("0A FF 01 02");
  const Bytes data = text_bytes("a message body, a message body, a message body");

  auto absent = blobs.get_blob(key);
  ASSERT_TRUE(absent) << absent.error().to_string();
  EXPECT_FALSE(*absent);
  auto flag = blobs.delete_blob(key);
  ASSERT_TRUE(flag);
  EXPECT_EQ(*flag, GetParam().delete_of_missing);

  for (CompressionAlgo algo : {CompressionAlgo::Lz4, CompressionAlgo::None}) {
    ASSERT_TRUE(blobs.put_blob(key, data, algo));
    auto got = blobs.get_blob(key);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(**got, data);
    auto part = blobs.get_blob(key, {2, 9});
    ASSERT_TRUE(part && *part);
    EXPECT_EQ(**part, text_bytes("message"));
    auto removed = blobs.delete_blob(key);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(*removed);
    auto gone = blobs.get_blob(key);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
  }

  ASSERT_TRUE(blobs.put_blob(key, {}, CompressionAlgo::None));
  auto empty = blobs.get_blob(key);
  ASSERT_TRUE(empty && *empty);
  EXPECT_TRUE((*empty)->empty());
}

INSTANTIATE_TEST_SUITE_P(
    BackEnds, BlobOperations,
    ::testing::Values(
        BackEnd{"sqlite",
                [](const tw::testing::TempDir& d) {
                  return BlobStore::over(Store(tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(d / "s.db")));
                },
                true},
        BackEnd{"memory", [](const tw::testing::TempDir&) { return BlobStore::over(Store(EphemeralStore::create())); },
                true},
        BackEnd{"filesystem",
                [](const tw::testing::TempDir& d) {
                  return BlobStore(*FileSystemBlobStore::open(FileSystemStore{(d / "fs").string(), 2}));
                },
                false},
        BackEnd{"sharded",
                [](const tw::testing::TempDir& d) {
                  std::vector<v016::registry::schema::Item<BlobStoreBase>> stores(2);
                  for (uint32_t i = 0; i < 2; ++i) {
                    stores[i].number = i;
                    stores[i].value.variant = BlobStoreBase::kFileSystem;
                    stores[i].value.fileSystem = FileSystemStore{(d / ("shard" + std::to_string(i))).string(), 2};
                  }
                  return *build_sharded_blob_store(stores);
                },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlobStoreOverData, AnUnconfiguredStoreAnswersNotConfigured) {
  const BlobStore blobs = BlobStore::over(Store());
  const Bytes key = text_bytes("k");
  auto g = blobs.get_blob(key);
  ASSERT_FALSE(g);
  EXPECT_EQ(event_name(g.error()), "store.not-configured");
  auto p = blobs.put_blob(key, key, CompressionAlgo::None);
  ASSERT_FALSE(p);
  EXPECT_EQ(event_name(p.error()), "store.not-configured");
  auto d = blobs.delete_blob(key);
  ASSERT_FALSE(d);
  EXPECT_EQ(event_name(d.error()), "store.not-configured");
}

TEST(BlobStoreOverData, TheStoredFormLiesInTheBlobTable) {
  auto memory = EphemeralStore::create();
  const BlobStore blobs = BlobStore::over(Store(memory));
  ASSERT_TRUE(blobs.put_blob(text_bytes("k"), {}, CompressionAlgo::None));
  EXPECT_EQ(memory->get_blob(text_bytes("k")), hex("00"));
  EXPECT_TRUE(memory->has_subspace('t'));
}

TEST(FileSystemBlobs, FilesHoldTheStoredFormUnderNestedDirectories) {
  tw::testing::TempDir dir;
  const BlobStore blobs(*FileSystemBlobStore::open(FileSystemStore{(dir / "b").string(), 2}));
  ASSERT_TRUE(blobs.put_blob(text_bytes("abc"), text_bytes("xy"), CompressionAlgo::None));
  const fs::path file = dir / "b" / "61" / "62" / "mfrgg";
  std::ifstream in(file, std::ios::binary);
  const Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, hex("78 79 00"));

  // Same length: the file is taken to be the blob and left alone.
  ASSERT_TRUE(blobs.put_blob(text_bytes("abc"), text_bytes("zz"), CompressionAlgo::None));
  EXPECT_EQ(**blobs.get_blob(text_bytes("abc")), text_bytes("xy"));
  // Another length: replaced.
  ASSERT_TRUE(blobs.put_blob(text_bytes("abc"), text_bytes("zzz"), CompressionAlgo::None));
  EXPECT_EQ(**blobs.get_blob(text_bytes("abc")), text_bytes("zzz"));

  ASSERT_TRUE(*blobs.delete_blob(text_bytes("abc")));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::is_directory(dir / "b" / "61" / "62"));
}

TEST(FileSystemBlobs, BasePathsThatAreFilesOrCannotBeMade) {
  tw::testing::TempDir dir;
  std::ofstream(dir / "plain") << "x";
  auto over_file = FileSystemBlobStore::open(FileSystemStore{(dir / "plain").string(), 2});
  ASSERT_TRUE(over_file) << "an existing path is taken as it is";
  auto put = BlobStore(*over_file).put_blob(text_bytes("abc"), text_bytes("x"), CompressionAlgo::None);
  ASSERT_FALSE(put);
  EXPECT_EQ(event_name(put.error()), "store.filesystem-error");

  auto below_file = FileSystemBlobStore::open(FileSystemStore{(dir / "plain" / "sub").string(), 2});
  ASSERT_FALSE(below_file);
  EXPECT_TRUE(below_file.error().starts_with("Failed to create directory: ")) << below_file.error();
}

std::vector<v016::registry::schema::Item<BlobStoreBase>> shard_list(const tw::testing::TempDir& dir,
                                                                     std::vector<uint16_t> variants) {
  std::vector<v016::registry::schema::Item<BlobStoreBase>> out;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    v016::registry::schema::Item<BlobStoreBase> item;
    item.number = static_cast<uint32_t>(i);
    item.value.variant = variants[i];
    item.value.fileSystem = FileSystemStore{(dir / ("shard" + std::to_string(i))).string(), 0};
    out.push_back(std::move(item));
  }
  return out;
}

TEST(ShardedBlobs, BuildRefusals) {
  tw::testing::TempDir dir;
  constexpr uint16_t FS = BlobStoreBase::kFileSystem;
  struct Case {
    std::vector<uint16_t> variants;
    const char* error;
  } cases[] = {
      {{FS}, "At least two blob stores are required for sharded blob store"},
      {{FS, BlobStoreBase::kAzure}, "Binary was not compiled with the selected blob store backend"},
      {{BlobStoreBase::kFoundationDb, FS, FS}, "Binary was not compiled with the selected blob store backend"},
      {{FS, BlobStoreBase::kS3}, "the S3 blob store back end is not yet available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto built = build_sharded_blob_store(shard_list(dir, c.variants));
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), c.error);
  }
}

TEST(ShardedBlobs, TheKeyHashPicksTheShard) {
  tw::testing::TempDir dir;
  constexpr uint16_t FS = BlobStoreBase::kFileSystem;
  const auto list = shard_list(dir, {FS, FS});
  auto built = build_sharded_blob_store(list);
  ASSERT_TRUE(built) << built.error();
  auto again = build_sharded_blob_store(list);
  for (const char* name : {"one", "two", "three", "four", "five"}) {
    const Bytes key = text_bytes(name);
    const int shard = static_cast<int>(platform::hash::xxh3_64(key) % 2);
    ASSERT_TRUE(built->put_blob(key, key, CompressionAlgo::None));
    EXPECT_TRUE(fs::exists(dir / ("shard" + std::to_string(shard)) / blob_file_name(key))) << name;
    EXPECT_FALSE(fs::exists(dir / ("shard" + std::to_string(1 - shard)) / blob_file_name(key))) << name;
    EXPECT_EQ(**again->get_blob(key), key) << "another handle over the same list finds it";
    EXPECT_TRUE(*again->delete_blob(key));
    EXPECT_FALSE(fs::exists(dir / ("shard" + std::to_string(shard)) / blob_file_name(key)));
  }
}

TEST(OpenBlobStore, SettingsChooseTheBackEnd) {
  tw::testing::TempDir dir;
  auto memory = EphemeralStore::create();
  using Settings = v016::registry::schema::BlobStore;

  auto none = open_blob_store(std::nullopt, Store(memory));
  ASSERT_TRUE(none);
  ASSERT_TRUE(none->put_blob(text_bytes("k"), text_bytes("v"), CompressionAlgo::None));
  EXPECT_TRUE(memory->get_blob(text_bytes("k")));

  Settings fs_settings;
  fs_settings.variant = Settings::kFileSystem;
  fs_settings.fileSystem = FileSystemStore{(dir / "fs").string(), 1};
  auto files = open_blob_store(fs_settings, Store(memory));
  ASSERT_TRUE(files);
  ASSERT_TRUE(files->put_blob(text_bytes("k"), text_bytes("v"), CompressionAlgo::None));
  EXPECT_TRUE(fs::exists(dir / "fs" / "6b" / blob_file_name(text_bytes("k"))));

  struct Refused {
    uint16_t variant;
    const char* error;
  } refused[] = {
      {Settings::kS3, "the S3 blob store back end is not yet available"},
      {Settings::kPostgreSql, "the PostgreSQL blob store back end is not yet available"},
      {Settings::kMySql, "the MySQL blob store back end is not yet available"},
      {Settings::kAzure, "Binary was not compiled with the selected blob store backend"},
      {Settings::kFoundationDb, "Binary was not compiled with the selected blob store backend"},
  };
  for (const auto& r : refused) {
    Settings s;
    s.variant = r.variant;
    auto opened = open_blob_store(s, Store(memory));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), r.error);
  }
}

}  // namespace
}  // namespace v016::store::blob
