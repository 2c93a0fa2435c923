// The cache set build: capacities and estimates from the Cache singleton,
// the large-account stores, an invalid singleton, and the swap tier set-up
// with its recorded failures, on SQLite registries.
#include "v1/common/cache/caches.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.h"
#include "v1/registry/schema/cache.h"
#include "v1/store/blob/fs_store.h"
#include "v1/store/registry/keys.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"

namespace v1::common::cache {
namespace {

using v1::registry::Object;
using v1::registry::ObjectType;
using v1::registry::schema::Cache;
using v1::registry::schema::CacheSwap;
using v1::registry::types::Duration;

class CachesBuildTest : public ::testing::Test {
 protected:
  CachesBuildTest()
      : store_(tw::testing::open_sqlite_with_tables<store::sqlite::SqliteStore>(dir_ / "store.sqlite")),
        registry_(store_, store::Registry::Settings{}) {}

  // Stored as a raw record, so that values the registry writer refuses
  // (invalid ones) reach the build too.
  void put_cache(const Cache& c) {
    store::WriteBatch batch;
    batch.set(store::registry::object_class(19, ObjectType::kSingletonId), Object::from(c).encode());
    auto r = store_.commit(batch);
    ASSERT_TRUE(r) << r.error().to_string();
  }

  Caches build(const swap::SwapStores& stores) { return Caches::build(bootstrap_, registry_, stores); }
  Caches build() { return build(swap::SwapStores{store_, store::BlobStore(store_)}); }

  // The messages of the recorded message issues.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& issue : bootstrap_.issues()) {
      if (const auto* m = std::get_if<store::registry::MessageIssue>(&issue)) {
        EXPECT_EQ(m->kind, ObjectType(19));
        EXPECT_EQ(m->id, ObjectType::kSingletonId);
        out.push_back(m->message);
      }
    }
    return out;
  }

  tw::testing::TempDir dir_;
  store::Store store_;
  store::Registry registry_;
  store::registry::Bootstrap bootstrap_{registry_};
};

struct SizingRow {
  const char* what;
  CacheSizing Caches::*member;
  const char* label;
  std::uint64_t capacity;
  std::uint64_t estimate;
  bool single_shard = false;
};

TEST_F(CachesBuildTest, WithoutCacheObjectEveryCacheHasItsDefaultSize) {
  const Caches set = build();
  EXPECT_TRUE(bootstrap_.issues().empty());
  const SizingRow rows[] = {
      {"access tokens", &Caches::access_tokens, "accessTokens", 9175040, 22995},
      {"access tokens small", &Caches::access_tokens_small, "accessTokens", 1310720, 3285, true},
      {"http auth", &Caches::http_auth, "httpAuth", 2097152, 20164},
      {"metadata viewers", &Caches::metadata_viewers, "metadataViewers", 2621440, 21845},
      {"email addresses", &Caches::email_addresses, "emailAddresses", 8388608, 27685},
      {"dkim", &Caches::dkim_signatures, "dkimSignatures", 8388608, 1941},
      {"dns txt", &Caches::dns_txt, "", 8388608, 14169},
      {"external keys", &Caches::external_public_keys, "", 16777216, 4048},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const CacheSizing& s = set.*row.member;
    EXPECT_EQ(s.label, row.label);
    EXPECT_EQ(s.capacity, row.capacity);
    EXPECT_EQ(s.estimated_entries, row.estimate);
    EXPECT_EQ(s.shards, row.single_shard ? 1u : default_shards(row.estimate));
  }
  EXPECT_EQ(set.principals->accounts.sizing(), CacheSizing::make("accounts", 16777216, 415));
  EXPECT_EQ(set.principals->domains.sizing(), CacheSizing::make("domains", 2097152, 367));
  EXPECT_EQ(set.principals->domain_names_negative.sizing().label, "");
  EXPECT_EQ(set.email_addresses_negative.sizing.capacity, 2097152u);

  // Account data caches: one shard, their kind, no swap state while the
  // tier is disabled.
  EXPECT_FALSE(set.swap.enabled());
  EXPECT_EQ(set.swap.limits(), swap::SwapLimits{});
  for (const AccountCache* c : {&set.messages, &set.files, &set.events, &set.contacts, &set.scheduling}) {
    EXPECT_EQ(c->sizing.shards, 1u);
    EXPECT_EQ(c->swap, nullptr);
  }
  EXPECT_EQ(set.messages.sizing.estimated_entries, 335544320u / 11144);
  EXPECT_EQ((std::vector<int>{set.messages.kind, set.files.kind, set.events.kind, set.contacts.kind, set.scheduling.kind}),
            (std::vector<int>{0, 4, 2, 3, 8}));
  EXPECT_EQ(set.negative_ttl, Duration::from_millis(3600000));
  EXPECT_EQ(set.directory_recipients_ttl, Duration::from_millis(600000));
  EXPECT_EQ(set.fixed_count, 5000u);
}

TEST_F(CachesBuildTest, SmallSizesSplitTheTokenBudgetAndNeverEstimateZeroEntries) {
  Cache c;
  c.accessTokens = 2048;
  c.files = 2048;
  put_cache(c);
  const Caches set = build();
  EXPECT_TRUE(bootstrap_.issues().empty());
  EXPECT_EQ(set.access_tokens.capacity, 1792u);
  EXPECT_EQ(set.access_tokens.estimated_entries, 4u);
  EXPECT_EQ(set.access_tokens_small.capacity, 256u);
  EXPECT_EQ(set.access_tokens_small.estimated_entries, 1u);
  EXPECT_EQ(set.metadata_viewers.capacity, 512u);
  EXPECT_EQ(set.metadata_viewers.estimated_entries, 4u);
  EXPECT_EQ(set.files.sizing.estimated_entries, 1u);
  EXPECT_EQ(set.access_tokens.shards, 1u);
}

TEST_F(CachesBuildTest, LargeAccountStoresTakeTheirTimeToLiveInWholeSeconds) {
  struct TtlCase {
    std::uint64_t millis;
    std::uint64_t ttl;
    std::optional<std::uint64_t> check;
  };
  const TtlCase cases[] = {{0, 0, std::nullopt}, {500, 1, 1}, {3600000, 3600, 225}, {20000, 20, 1}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.millis);
    const auto now = std::chrono::steady_clock::now();
    const LargeAccountStore s = LargeAccountStore::make(7, Duration::from_millis(t.millis), now);
    EXPECT_EQ(s.budget, 7u);
    EXPECT_EQ(s.ttl_seconds, t.ttl);
    EXPECT_EQ(s.check_interval, t.check);
    EXPECT_EQ(s.built_at.has_value(), t.check.has_value());
  }
  Cache c;
  c.messagesLarge = 0;
  c.messagesLargeTtl = Duration::from_millis(0);
  put_cache(c);
  const Caches set = build();
  EXPECT_EQ(set.messages_large.budget, 0u);
  EXPECT_FALSE(set.messages_large.check_interval);
  EXPECT_EQ(set.groupware_large.ttl_seconds, 3600u);
  EXPECT_EQ(set.groupware_large.check_interval, 225u);
}

TEST_F(CachesBuildTest, InvalidCacheObjectIsReportedOnceAndDefaultsHoldAlsoForSwap) {
  Cache c;
  c.accessTokens = 100;  // below the schema minimum
  c.swap.variant = CacheSwap::kLocalFile;
  c.swap.localFile.path = (dir_ / "swap").string();
  put_cache(c);
  const Caches set = build();
  ASSERT_EQ(bootstrap_.issues().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<store::registry::InvalidIssue>(bootstrap_.issues()[0]));
  EXPECT_EQ(set.access_tokens.capacity, 9175040u);
  EXPECT_FALSE(set.swap.enabled());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "swap"));
}

TEST_F(CachesBuildTest, LocalFileTierPreparesItsDirectoryAndHandsStateToTheAccountCaches) {
  const auto swap_dir = dir_ / "a" / "b" / "swap";
  Cache c;
  c.swap.variant = CacheSwap::kLocalFile;
  c.swap.localFile.path = swap_dir.string();
  c.swap.localFile.flushChanges = 7;
  c.swap.localFile.flushInterval = Duration::from_millis(1500);
  c.swap.localFile.maxAccountSize = 4096;
  c.swap.localFile.minAccountSize = 9000;  // passed through unchecked
  put_cache(c);
  const Caches set = build();
  EXPECT_TRUE(bootstrap_.issues().empty());
  ASSERT_TRUE(set.swap.enabled());
  EXPECT_EQ(set.swap.backend().kind, swap::SwapBackend::Kind::LocalFile);
  EXPECT_EQ(set.swap.backend().path, swap_dir.string());
  EXPECT_EQ(set.swap.backend().max_size, 4096u);
  EXPECT_EQ(set.swap.limits(), (swap::SwapLimits{std::chrono::milliseconds(1500), 9000, 4096, 7}));
  struct stat st {};
  ASSERT_EQ(::stat(swap_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(swap_dir / ".tarnwick-swap-probe"));
  for (const AccountCache* ac : {&set.messages, &set.files, &set.events, &set.contacts, &set.scheduling}) {
    EXPECT_EQ(ac->swap, set.swap.shared_state());
  }
  EXPECT_NE(set.swap.shared_state(), nullptr);
  EXPECT_EQ(set.swap.shared_state()->changes.size(), 0u);
}

TEST_F(CachesBuildTest, SwapFailuresAreRecordedAndDisableTheTier) {
  const auto fs_root = dir_ / "blobs";
  auto fs_blob = store::FsStore::open(store::FsStoreSettings{fs_root.string(), 2});
  ASSERT_TRUE(fs_blob) << fs_blob.error();
  const auto plain_file = dir_ / "plain";
  std::ofstream(plain_file) << "keep";
  // A probe name taken by a directory cannot be opened for writing (a
  // read-only directory cannot stop root).
  const auto blocked = dir_ / "blocked";
  std::filesystem::create_directories(blocked / ".tarnwick-swap-probe");

  struct SwapFailureCase {
    const char* what;
    CacheSwap swap;
    bool default_blob_on_fs;
    std::string message;
  };
  CacheSwap on_file;
  on_file.variant = CacheSwap::kLocalFile;
  on_file.localFile.path = plain_file.string();
  CacheSwap probe_blocked = on_file;
  probe_blocked.localFile.path = blocked.string();
  CacheSwap redis_default;
  redis_default.variant = CacheSwap::kRedis;
  CacheSwap redis_own = redis_default;
  redis_own.redis.store.variant = v1::registry::schema::RedisSwapStore::kRedis;
  CacheSwap blob_fs;
  blob_fs.variant = CacheSwap::kBlobStore;
  blob_fs.blobStore.store.variant = v1::registry::schema::BlobSwapStore::kFileSystem;
  CacheSwap blob_default;
  blob_default.variant = CacheSwap::kBlobStore;
  CacheSwap blob_azure = blob_fs;
  blob_azure.blobStore.store.variant = v1::registry::schema::BlobSwapStore::kAzure;
  CacheSwap blob_fdb = blob_fs;
  blob_fdb.blobStore.store.variant = v1::registry::schema::BlobSwapStore::kFoundationDb;
  CacheSwap blob_s3 = blob_fs;
  blob_s3.blobStore.store.variant = v1::registry::schema::BlobSwapStore::kS3;

  const std::string fs_refusal =
      "The filesystem blob store cannot back the cache swap tier because it skips writes whose length is "
      "unchanged, which silently discards a snapshot after a flag change. Configure the local file cache swap "
      "backend instead";
  const SwapFailureCase cases[] = {
      {"directory over a file", on_file, false,
       "Failed to create cache swap directory " + plain_file.string() + ": File exists"},
      {"probe not writable", probe_blocked, false,
       "Cache swap directory " + blocked.string() + " is not writable: Is a directory"},
      {"redis default", redis_default, false,
       "The default cache swap store requires a Redis in-memory backend, either directly or as every shard of a "
       "sharded store"},
      {"redis of its own", redis_own, false, "The Redis cache swap store is not yet available"},
      {"file system", blob_fs, false, fs_refusal},
      {"default over file system", blob_default, true, fs_refusal},
      {"azure", blob_azure, false, "Binary was not compiled with the selected cache swap blob backend"},
      {"foundationdb", blob_fdb, false, "Binary was not compiled with the selected cache swap blob backend"},
      {"s3", blob_s3, false, "The S3 cache swap store is not yet available"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    store::registry::Bootstrap bootstrap(registry_);
    const swap::SwapStores stores{store_, t.default_blob_on_fs ? *fs_blob : store::BlobStore(store_)};
    const swap::SwapTier tier = swap::build(t.swap, bootstrap, stores);
    EXPECT_FALSE(tier.enabled());
    EXPECT_EQ(tier.limits(), swap::SwapLimits{});
    ASSERT_EQ(bootstrap.issues().size(), 1u);
    const auto* m = std::get_if<store::registry::MessageIssue>(&bootstrap.issues()[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->message, t.message);
    EXPECT_EQ(m->kind, ObjectType(19));
  }
  std::ifstream in(plain_file);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");

  // Through the whole build: the failure is one issue and the set is built.
  Cache c;
  c.swap = redis_default;
  put_cache(c);
  const Caches set = build();
  EXPECT_EQ(messages(), std::vector<std::string>{cases[2].message});
  EXPECT_NE(set.principals, nullptr);
  EXPECT_EQ(set.messages.swap, nullptr);
}

TEST_F(CachesBuildTest, RedisChunkSizeBelowMinimumInvalidatesTheObjectWithoutSwapFailure) {
  Cache c;
  c.swap.variant = CacheSwap::kRedis;
  c.swap.redis.chunkSize = 4096;
  put_cache(c);
  const Caches set = build();
  ASSERT_EQ(bootstrap_.issues().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<store::registry::InvalidIssue>(bootstrap_.issues()[0]));
  EXPECT_FALSE(set.swap.enabled());
}

TEST_F(CachesBuildTest, BlobStoreTierSharesTheDefaultBlobStoreWithWholeSecondRetention) {
  Cache c;
  c.swap.variant = CacheSwap::kBlobStore;
  c.swap.blobStore.retention = Duration::from_millis(500);
  c.swap.blobStore.maxAccountSize = 65536;
  put_cache(c);
  const Caches set = build();
  EXPECT_TRUE(bootstrap_.issues().empty());
  ASSERT_TRUE(set.swap.enabled());
  const auto& backend = set.swap.backend();
  EXPECT_EQ(backend.kind, swap::SwapBackend::Kind::BlobStore);
  EXPECT_EQ(backend.retention_seconds, 1u);
  EXPECT_EQ(backend.max_size, 65536u);
  ASSERT_TRUE(backend.data && backend.blob);
  EXPECT_EQ(backend.data->backend(), store_.backend());
  EXPECT_EQ(backend.blob->kind(), store::BlobStore::Kind::Store);
  EXPECT_EQ(swap::retention_seconds(Duration::from_millis(604800000)), 604800u);
}

}  // namespace
}  // namespace v1::common::cache
