// Mapping a version 1 store definition's paths and probing the local stores.
#include "source_v1/store_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace source_v1 {
namespace {
namespace fs = std::filesystem;
using v1::registry::schema::DataStore;

DataStore store_at(std::uint16_t variant, const std::string& path) {
  DataStore d;
  d.variant = variant;
  d.rocksDb.path = path;
  d.sqlite.path = path;
  return d;
}

TEST(StorePathsTest, MapCallsTheMapOnceOnTheLocationOnly) {
  int calls = 0;
  const PathMap map = [&calls](const std::string& path) {
    ++calls;
    return path.starts_with("/var/db/old/") ? "/mnt/old/" + path.substr(12) : path;
  };
  EXPECT_EQ(map_store_paths(store_at(DataStore::kSqlite, "/var/db/old/data.sqlite"), &map).sqlite.path,
            "/mnt/old/data.sqlite");
  EXPECT_EQ(map_store_paths(store_at(DataStore::kRocksDb, "/var/db/older"), &map).rocksDb.path, "/var/db/older");
  EXPECT_EQ(calls, 2);

  // Network stores and a FoundationDB store without a cluster file: the map
  // is not called; without a map nothing changes.
  calls = 0;
  for (std::uint16_t variant : {DataStore::kPostgreSql, DataStore::kMySql, DataStore::kFoundationDb}) {
    const DataStore d = store_at(variant, "/var/db/old/x");
    EXPECT_EQ(map_store_paths(d, &map), d);
  }
  EXPECT_EQ(calls, 0);
  const DataStore unmapped = store_at(DataStore::kSqlite, "/var/db/old/data.sqlite");
  EXPECT_EQ(map_store_paths(unmapped, nullptr), unmapped);

  DataStore fdb = store_at(DataStore::kFoundationDb, "");
  fdb.foundationDb.clusterFile = "/var/db/old/fdb.cluster";
  EXPECT_EQ(map_store_paths(fdb, &map).foundationDb.clusterFile, "/mnt/old/fdb.cluster");
  EXPECT_EQ(calls, 1);
}

TEST(StorePathsTest, ProbeFindsRegularFilesThroughLinks) {
  tw::testing::TempDir dir;
  fs::create_directories(dir / "rocks");
  std::ofstream(dir / "rocks" / "CURRENT") << "MANIFEST-1\n";
  fs::create_directories(dir / "empty-rocks");
  fs::create_directories(dir / "dir-rocks" / "CURRENT");
  fs::create_directories(dir / "linked-rocks");
  fs::create_symlink(dir / "rocks" / "CURRENT", dir / "linked-rocks" / "CURRENT");
  std::ofstream(dir / "v1.db") << "x";
  fs::create_symlink(dir / "v1.db", dir / "link.db");
  fs::create_symlink(dir / "gone.db", dir / "broken.db");

  const std::string root = dir.path().string();
  struct Case {
    std::uint16_t variant;
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {DataStore::kRocksDb, root + "/rocks", true},
      {DataStore::kRocksDb, root + "/rocks/", true},
      {DataStore::kRocksDb, root + "/linked-rocks", true},
      {DataStore::kRocksDb, root + "/empty-rocks", false},
      {DataStore::kRocksDb, root + "/empty-rocks/", false},
      {DataStore::kRocksDb, root + "/dir-rocks", false},
      {DataStore::kSqlite, root + "/v1.db", true},
      {DataStore::kSqlite, root + "/link.db", true},
      {DataStore::kSqlite, root + "/broken.db", false},
      {DataStore::kSqlite, root + "/missing.db", false},
      {DataStore::kSqlite, root + "/rocks", false},
      {DataStore::kPostgreSql, root + "/missing", true},
      {DataStore::kMySql, root + "/missing", true},
      {DataStore::kFoundationDb, root + "/missing", true},
  };
  for (const Case& c : cases) {
    const auto missing = check_store_exists(store_at(c.variant, c.path));
    if (c.exists) {
      EXPECT_EQ(missing, std::nullopt) << c.path;
    } else {
      // The path exactly as written, a trailing "/" included.
      EXPECT_EQ(missing, "the v1 store " + c.path + " does not exist");
    }
  }
}

}  // namespace
}  // namespace source_v1
