// Directory emptiness, the target definition without read replicas and the
// paths of version 1 blob store settings.
#include <gtest/gtest.h>

#include <fstream>

#include "migrate/commands/adapters/adapters.h"
#include "migrate/dir_is_empty.h"
#include "support/temp_dir.h"

namespace migrate::commands::adapters {
namespace {
namespace fs = std::filesystem;
namespace schema = v1::registry::schema;

TEST(DirIsEmptyTest, LostAndFoundAndHiddenNamesDoNotCount) {
  tw::testing::TempDir dir;
  struct Case {
    std::vector<std::string> entries;
    bool empty;
  };
  const Case cases[] = {
      {{}, true}, {{"lost+found/"}, true}, {{".hidden", ".cache/"}, true}, {{"file"}, false}, {{"sub/"}, false},
      {{"lost+found/", "x"}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path d = dir / std::to_string(n++);
    fs::create_directory(d);
    for (const std::string& e : c.entries) {
      if (e.ends_with('/')) {
        fs::create_directory(d / e.substr(0, e.size() - 1));
      } else {
        std::ofstream(d / e) << "x";
      }
    }
    EXPECT_EQ(dir_is_empty(d), c.empty) << testing::PrintToString(c.entries);
  }
  EXPECT_TRUE(dir_is_empty(dir / "missing"));
  std::ofstream(dir / "plain") << "x";
  EXPECT_TRUE(dir_is_empty(dir / "plain"));
}

TEST(TargetDefinitionTest, ReadReplicasAreDropped) {
  schema::DataStore pg;
  pg.variant = schema::DataStore::kPostgreSql;
  pg.postgreSql.readReplicas.resize(2);
  EXPECT_TRUE(without_read_replicas(pg).postgreSql.readReplicas.empty());
  schema::DataStore rocks;
  rocks.variant = schema::DataStore::kRocksDb;
  EXPECT_EQ(without_read_replicas(rocks), rocks);
}

TEST(BlobStorePathsTest, RewritesAndListsFileSystemDirectories) {
  const auto rewrite = path_rewriter(stores::order_path_map({{"/srv/old", "/data/new"}}));
  schema::BlobStore fs_store;
  fs_store.variant = schema::BlobStore::kFileSystem;
  fs_store.fileSystem.path = "/srv/old/blobs";
  map_blob_store_paths(rewrite, fs_store);
  EXPECT_EQ(blob_store_dirs(fs_store), std::vector<std::string>{"/data/new/blobs"});

  schema::BlobStore sharded;
  sharded.variant = schema::BlobStore::kSharded;
  sharded.sharded.stores.resize(3);
  sharded.sharded.stores[0].value.variant = schema::BlobStoreBase::kFileSystem;
  sharded.sharded.stores[0].value.fileSystem.path = "/elsewhere/a";
  sharded.sharded.stores[1].value.variant = schema::BlobStoreBase::kS3;
  sharded.sharded.stores[2].value.variant = schema::BlobStoreBase::kFoundationDb;
  sharded.sharded.stores[2].value.foundationDb.clusterFile = "/srv/old/fdb.cluster";
  map_blob_store_paths(rewrite, sharded);
  EXPECT_EQ(blob_store_dirs(sharded), std::vector<std::string>{"/elsewhere/a"});
  EXPECT_EQ(sharded.sharded.stores[2].value.foundationDb.clusterFile, "/data/new/fdb.cluster");

  schema::BlobStore fdb;
  fdb.variant = schema::BlobStore::kFoundationDb;
  fdb.foundationDb.clusterFile = "/srv/old/c";
  map_blob_store_paths(rewrite, fdb);
  EXPECT_EQ(fdb.foundationDb.clusterFile, "/data/new/c");
  EXPECT_TRUE(blob_store_dirs(fdb).empty());
}

}  // namespace
}  // namespace migrate::commands::adapters
