#include "v1/store/blob/fs_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <thread>

#include "support/temp_dir.h"
#include "v1/store/error_helpers.h"

namespace v1::store::blob {
namespace {

namespace fs = std::filesystem;
using v1::store::testing::context_keys;
using v1::store::testing::event_name;
using v1::store::testing::text_of;

constexpr uint64_t kMaxFsStore = std::numeric_limits<uint64_t>::max();

// The value of a successful result; a failure fails the test.
template <class T>
T must_fs_store(Result<T> r) {
  EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
  if (!r) return T{};
  return std::move(*r);
}

Bytes counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

Bytes text_bytes_fs_store(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every regular file below `root`, relative to it.
std::vector<std::string> files_below(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<const FsStore> open_fs(const fs::path& root, uint64_t depth = 2) {
  auto store = FsStore::open({root.string(), depth});
  EXPECT_TRUE(store) << (store ? "" : store.error());
  return std::make_shared<const FsStore>(root, std::min<uint64_t>(depth, 5));
}

TEST(FsBlobPath, LevelsAndBase32Names) {
  const std::string hash_name = "aaaqeayeaudaocajbifqydiob2ibceqtcqkrmfyydenbwha0dypq";
  struct Case {
    Bytes key;
    uint32_t depth;
    std::string path;
  };
  const Case cases[] = {
      {counting(32), 2, "r/0/1/" + hash_name},
      {counting(32), 0, "r/" + hash_name},
      {counting(32), 5, "r/0/1/2/3/4/" + hash_name},
      {Bytes{0x0a, 0xf3}, 2, "r/a/f3/blzq"},
      {Bytes{0xff}, 3, "r/ff/32"},  // a key shorter than the depth uses one level per byte
      {Bytes{0x00, 0x00, 0x00}, 1, "r/0/aaaaa"},
      {text_bytes_fs_store("TARNWICK_SPAM_CLASSIFIER_MODEL.lz4"), 2,
       "r/54/41/kravetsxjfbuwx7tkbau7x7djravgu7jizeukus3jvhuirkmfzwhuna"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FsStore("r", c.depth).blob_path(c.key).string(), c.path);
  }
  // Name lengths: 8 characters per 5 bytes, then 2, 4, 5 or 7 for 1 to 4 more.
  const std::pair<std::size_t, std::size_t> lengths[] = {{1, 2}, {2, 4}, {3, 5}, {4, 7}, {5, 8}, {6, 10}, {32, 52}};
  for (auto [n, chars] : lengths) {
    EXPECT_EQ(FsStore("r", 0).blob_path(counting(n)).filename().string().size(), chars) << n;
  }
}

TEST(FsBlobPath, KeysNeverLeaveTheRoot) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz7920130123456789";
  const Bytes keys[] = {text_bytes_fs_store("../../etc/passwd"), text_bytes_fs_store("/"), text_bytes_fs_store(".."), text_bytes_fs_store("a/../../b"),
                        Bytes{0x2e, 0x2e, 0x2f, 0x00, 0xff}};
  for (const auto& key : keys) {
    const fs::path p = FsStore("root", 5).blob_path(key);
    auto it = p.begin();
    ASSERT_EQ(it->string(), "root");
    for (++it; it != p.end(); ++it) {
      const std::string part = it->string();
      ASSERT_FALSE(part.empty());
      EXPECT_EQ(part.find_first_not_of(alphabet), std::string::npos) << p;
    }
  }
  tw::testing::TempDir dir;
  auto store = open_fs(dir / "root");
  for (const auto& key : keys) ASSERT_TRUE(store->put_blob(key, text_bytes_fs_store("x")));
  EXPECT_EQ(files_below(dir.path()).size(), std::size(keys));
  for (const auto& f : files_below(dir.path())) EXPECT_EQ(f.rfind("root/", 0), 0u) << f;
}

TEST(FsStore, AbsentBlobsCreateNothing) {
  tw::testing::TempDir dir;
  auto store = open_fs(dir.path());
  const Bytes key = counting(32);
  EXPECT_EQ(must_fs_store(store->get_blob(key, {})), std::nullopt);
  EXPECT_EQ(must_fs_store(store->get_blob(key, {0, 1})), std::nullopt);
  EXPECT_FALSE(must_fs_store(store->delete_blob(key)));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FsStore, PutGetDeleteOnDisk) {
  tw::testing::TempDir dir;
  auto store = open_fs(dir.path());
  const Bytes key = counting(32);
  const Bytes data = text_bytes_fs_store("stored bytes, as given");
  ASSERT_TRUE(store->put_blob(key, data));
  const fs::path file = dir / "0" / "1" / "aaaqeayeaudaocajbifqydiob2ibceqtcqkrmfyydenbwha0dypq";
  EXPECT_EQ(read_file(file), "stored bytes, as given");
  EXPECT_EQ(files_below(dir.path()).size(), 1u);  // no temporary file left behind
  EXPECT_EQ(must_fs_store(store->get_blob(key, {})), data);

  EXPECT_TRUE(must_fs_store(store->delete_blob(key)));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::is_directory(dir / "0" / "1"));  // directories stay
  EXPECT_FALSE(must_fs_store(store->delete_blob(key)));
  EXPECT_EQ(must_fs_store(store->get_blob(key, {})), std::nullopt);
}

TEST(FsStore, SameLengthCountsAsStored) {
  tw::testing::TempDir dir;
  auto store = open_fs(dir.path(), 0);
  const Bytes key = text_bytes_fs_store("k");
  ASSERT_TRUE(store->put_blob(key, text_bytes_fs_store("0123456789")));
  ASSERT_TRUE(store->put_blob(key, text_bytes_fs_store("abcdefghij")));
  EXPECT_EQ(must_fs_store(store->get_blob(key, {})), text_bytes_fs_store("0123456789"));
  ASSERT_TRUE(store->put_blob(key, text_bytes_fs_store("abcdefghijk")));
  EXPECT_EQ(must_fs_store(store->get_blob(key, {})), text_bytes_fs_store("abcdefghijk"));
  EXPECT_EQ(files_below(dir.path()), std::vector<std::string>{"nm"});
}

TEST(FsStore, RangesOfAFile) {
  tw::testing::TempDir dir;
  auto store = open_fs(dir.path());
  const Bytes ten = text_bytes_fs_store("0123456789");
  const Bytes key = text_bytes_fs_store("ten");
  ASSERT_TRUE(store->put_blob(key, ten));
  struct Case {
    uint64_t start, end;
    std::string want;
  };
  const Case cases[] = {
      {0, kMaxFsStore, "0123456789"}, {0, 1, "0"},  {2, 5, "234"},          {0, 20, "0123456789"},
      {20, 25, "0123456789"},  {9, 10, "9"}, {5, 3, ""},  // end before start: empty
      {0, 0, ""},
  };
  for (const auto& c : cases) {
    auto got = store->get_blob(key, {c.start, c.end});
    ASSERT_TRUE(got && *got) << c.start << ".." << c.end;
    EXPECT_EQ(std::string(got->value().begin(), got->value().end()), c.want) << c.start << ".." << c.end;
  }
  const Bytes empty_key = text_bytes_fs_store("empty");
  ASSERT_TRUE(store->put_blob(empty_key, Bytes{}));
  EXPECT_EQ(must_fs_store(store->get_blob(empty_key, {0, 1})), Bytes{});  // present, empty
}

TEST(FsStore, OpenCreatesTheRootAndLimitsDepth) {
  tw::testing::TempDir dir;
  auto opened = FsStore::open({(dir / "a" / "b" / "c").string(), 9});
  ASSERT_TRUE(opened);
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
  ASSERT_TRUE(opened->put_blob(counting(32), text_bytes_fs_store("x"), BlobCodecSettings{CompressionAlgo::None, {}}));
  EXPECT_TRUE(fs::exists(dir / "a/b/c/0/1/2/3/4/aaaqeayeaudaocajbifqydiob2ibceqtcqkrmfyydenbwha0dypq"));

  std::ofstream(dir / "file") << "not a directory";
  auto refused = FsStore::open({(dir / "file" / "root").string(), 2});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("Failed to create directory: ", 0), 0u) << refused.error();
  EXPECT_GT(refused.error().size(), std::string_view("Failed to create directory: ").size());
}

TEST(FsStore, FileSystemFailures) {
  tw::testing::TempDir dir;
  std::ofstream(dir / "file") << "a regular file where the root should be";
  auto opened = FsStore::open({(dir / "file").string(), 2});  // its metadata reads, so it is taken as is
  ASSERT_TRUE(opened);
  FsStore store(dir / "file", 2);
  const Bytes key = counting(32);
  auto put = store.put_blob(key, text_bytes_fs_store("x"));
  ASSERT_FALSE(put);
  EXPECT_EQ(event_name(put.error()), "store.filesystem-error");
  EXPECT_EQ(context_keys(put.error()), std::vector<std::string>{"reason"});
  EXPECT_NE(text_of(put.error(), trc::Key::Reason), "");
  // A failed metadata query is never an error.
  EXPECT_EQ(must_fs_store(store.get_blob(key, {})), std::nullopt);
  EXPECT_FALSE(must_fs_store(store.delete_blob(key)));

  // An empty key names no file: absent for reads and deletes, refused for
  // writes (it would otherwise name the root itself).
  FsStore good(dir / "good", 0);
  EXPECT_EQ(must_fs_store(good.get_blob(Bytes{}, {})), std::nullopt);
  EXPECT_FALSE(must_fs_store(good.delete_blob(Bytes{})));
  auto empty = good.put_blob(Bytes{}, text_bytes_fs_store("x"));
  ASSERT_FALSE(empty);
  EXPECT_EQ(event_name(empty.error()), "store.filesystem-error");
}

TEST(FsStore, ConcurrentWritersLeaveOneWholeValue) {
  tw::testing::TempDir dir;
  auto store = open_fs(dir.path());
  const Bytes key = counting(32);
  std::vector<Bytes> values;
  for (std::size_t i = 0; i < 8; ++i) values.emplace_back(100000 + i, static_cast<uint8_t>('a' + i));
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> writers;
    for (const auto& v : values) writers.emplace_back([&] { EXPECT_TRUE(store->put_blob(key, v)); });
    for (auto& t : writers) t.join();
    auto got = must_fs_store(store->get_blob(key, {}));
    ASSERT_TRUE(got);
    EXPECT_NE(std::find(values.begin(), values.end(), *got), values.end());
    ASSERT_TRUE(must_fs_store(store->delete_blob(key)));
  }
  EXPECT_TRUE(files_below(dir.path()).empty());
}

}  // namespace
}  // namespace v1::store::blob
