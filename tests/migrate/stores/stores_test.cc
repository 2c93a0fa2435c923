#include "migrate/stores/stores.h"

#include "state/content_hash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace migrate::stores {
namespace {
namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "stores-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
    path_ = fs::canonical(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

PathMap map_of(std::initializer_list<std::pair<const char*, const char*>> entries) {
  PathMap out;
  for (auto [from, to] : entries) out.push_back({from, to});
  return out;
}

TEST(PathMapTest, LongestMatchingPrefixWinsOnWholeComponents) {
  struct Case {
    PathMap map;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {map_of({{"/srv/mail", "/mnt/old/mail"}}), "/srv/mail/data", "/mnt/old/mail/data"},
      {map_of({{"/srv/mail", "/mnt/old/mail"}}), "/srv/mailbox", "/srv/mailbox"},
      {map_of({{"/srv/mail", "/mnt/old/mail"}}), "/srv/mail", "/mnt/old/mail"},
      {map_of({{"/srv", "/a"}, {"/srv/mail", "/b"}}), "/srv/mail/x", "/b/x"},
      {map_of({{"/srv/mail", "/b"}, {"/srv", "/a"}}), "/srv/mail/x", "/b/x"},
      {map_of({{"/srv", "/a"}, {"/srv/mail", "/b"}}), "/srv/other", "/a/other"},
      {map_of({{"/", "/mnt/root"}}), "/data/db", "/mnt/root/data/db"},
      {map_of({{"/srv", "/"}}), "/srv/x", "/x"},
      {map_of({{"/data", "/x"}}), "/Data/db", "/Data/db"},  // byte for byte, with case
      {map_of({}), "relative/path", "relative/path"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map_path(order_path_map(c.map), c.in), c.out) << c.in;
  }
}

TEST(PathMapTest, OrderingIsStableByFromLengthLongestFirst) {
  const PathMap ordered = order_path_map(map_of({{"/a", "/x"}, {"/a/b", "/y"}, {"/c", "/z"}}));
  EXPECT_EQ(ordered, map_of({{"/a/b", "/y"}, {"/a", "/x"}, {"/c", "/z"}}));
}

TEST(PathMapTest, EntryParsing) {
  EXPECT_EQ(parse_path_map_entry("/data/=/mnt/data/"), (PathMapEntry{"/data", "/mnt/data"}));
  EXPECT_EQ(parse_path_map_entry("/srv//=/"), (PathMapEntry{"/srv", "/"}));
  EXPECT_EQ(parse_path_map_entry("/a=/b=c"), (PathMapEntry{"/a", "/b=c"}));
  EXPECT_EQ(parse_path_map_entry("/a").error(), "expected <from>=<to>, got /a");
  for (const char* bad : {"a=/b", "/a=b", "=/b", "/a="}) {
    EXPECT_EQ(parse_path_map_entry(bad).error(), std::string("path map entries must be absolute paths: ") + bad);
  }
}

TEST(ResolvePathTest, CanonicalPrefixDanglingLinksAndMissingTail) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  fs::create_symlink(dir.path() / "nowhere" / "deep", dir.path() / "dangling");
  EXPECT_EQ(resolve_path(dir.path() / "link" / "new" / "file"), dir.path() / "real" / "new" / "file");
  EXPECT_EQ(resolve_path(dir.path() / "dangling" / "x"), dir.path() / "nowhere" / "deep" / "x");
  EXPECT_EQ(resolve_path(dir.path() / "a" / ".." / "real" / "." / "b"), dir.path() / "real" / "b");
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(resolve_path("link/y"), dir.path() / "real" / "y");
  fs::current_path(cwd);
}

TEST(OverlapTest, LexicalWithoutCaseAndPhysicalThroughLinks) {
  TempDir dir;
  fs::create_directories(dir.path() / "store" / "sub");
  fs::create_directory_symlink(dir.path() / "store", dir.path() / "alias");
  EXPECT_TRUE(path_within("/var/Migrate/x", "/var/migrate"));
  EXPECT_TRUE(path_within("/var/migrate", "/var/migrate/"));
  EXPECT_FALSE(path_within("/var/migrate", "/var/migrate/x"));
  EXPECT_FALSE(path_within("/var/migrated", "/var/migrate"));
  EXPECT_TRUE(physically_within(dir.path() / "alias" / "state", dir.path() / "store"));
  EXPECT_FALSE(physically_within(dir.path() / "alias", dir.path() / "missing"));
  EXPECT_TRUE(paths_overlap(dir.path() / "store", dir.path() / "alias" / "state"));
  EXPECT_FALSE(paths_overlap(dir.path() / "store", dir.path() / "other"));
}

TEST(OverlapTest, SqliteSideFilesCount) {
  const StoreLocation db{true, "/data/db.sqlite"};
  EXPECT_EQ(db.covered_paths(), (std::vector<fs::path>{"/data/db.sqlite", "/data/db.sqlite-wal",
                                                        "/data/db.sqlite-shm", "/data/db.sqlite-journal"}));
  EXPECT_TRUE(location_overlaps(db, "/data/db.sqlite-wal/state"));
  EXPECT_FALSE(location_overlaps(StoreLocation{false, "/data/db.sqlite"}, "/data/db.sqlite-wal"));
  EXPECT_TRUE(locations_overlap(db, StoreLocation{true, "/data/db.sqlite-shm"}));
  EXPECT_FALSE(locations_overlap(db, StoreLocation{false, "/data/other"}));
}

TEST(StoreLocationTest, LocationsAndRefusals) {
  TempDir dir;
  const fs::path def = dir.path() / "config.json";
  struct Case {
    std::string json;
    std::optional<StoreLocation> location;
  };
  const Case cases[] = {
      {R"({"@type":"RocksDb","path":"/srv/rocks"})", StoreLocation{false, "/mnt/rocks"}},
      {R"({"@type":"Sqlite","path":"/srv/db.sqlite"})", StoreLocation{true, "/mnt/db.sqlite"}},
      {R"({"@type":"RocksDb","path":"file:/x"})", StoreLocation{false, fs::current_path() / "file:" / "x"}},
      {R"({"@type":"Sqlite","path":12})", std::nullopt},
      {R"({"@type":"PostgreSql","host":"db"})", std::nullopt},
      {R"({"path":"/x"})", std::nullopt},
      {R"([1,2])", std::nullopt},
  };
  const PathMap map = order_path_map(map_of({{"/srv", "/mnt"}}));
  for (const Case& c : cases) {
    write(def, c.json);
    auto location = store_location(def, map, Side::Source);
    ASSERT_TRUE(location) << c.json;
    EXPECT_EQ(*location, c.location) << c.json;
  }
  write(def, R"({"@type":"Sqlite","path":"FILE:/x.db"})");
  auto uri = store_location(def, {}, Side::Target);
  ASSERT_FALSE(uri);
  EXPECT_EQ(uri.error().kind(), CommandError::Kind::Usage);
  EXPECT_EQ(uri.error().to_string(), "the target store path FILE:/x.db is a SQLite URI; use a plain file system path");

  // A file store's path is required: missing (a misspelt member) or empty.
  for (const char* json : {R"({"@type":"Sqlite","pth":"/srv/db.sqlite"})", R"({"@type":"Sqlite","path":""})",
                           R"({"@type":"RocksDb"})"}) {
    write(def, json);
    auto refused = store_location(def, map, Side::Target);
    ASSERT_FALSE(refused) << json;
    EXPECT_EQ(refused.error().kind(), CommandError::Kind::Failed);
    EXPECT_EQ(refused.error().to_string(), "invalid store definition " + def.string() + ": Property 'path' is required");
  }

  auto missing = store_location(dir.path() / "none.json", {}, Side::Source);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CommandError::Kind::Failed);
  EXPECT_EQ(missing.error().to_string(), "cannot read " + (dir.path() / "none.json").string() + ": No such file or directory");
  write(def, "{");
  auto bad = store_location(def, {}, Side::Source);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().to_string().starts_with("cannot parse " + def.string() + ": ")) << bad.error().to_string();
}

TEST(StateCheckTest, StateInsideOrBesideAStoreIsRefused) {
  TempDir dir;
  const fs::path rocks = dir.path() / "rocks";
  fs::create_directory(rocks);
  write(dir.path() / "src.json", R"({"@type":"RocksDb","path":")" + rocks.string() + R"("})");
  write(dir.path() / "dst.json", R"({"@type":"Sqlite","path":")" + (dir.path() / "v1.db").string() + R"("})");
  write(dir.path() / "pg.json", R"({"@type":"PostgreSql"})");
  const DefinitionWithMap source{dir.path() / "src.json", {}};
  const DefinitionWithMap target{dir.path() / "dst.json", {}};

  auto inside = check_state_outside_stores(rocks / "state", source, target);
  ASSERT_FALSE(inside);
  EXPECT_EQ(inside.error().kind(), CommandError::Kind::Usage);
  EXPECT_EQ(inside.error().to_string(), "the --state directory " + (rocks / "state").string() + " overlaps the source store " +
                                            rocks.string() + "; keep the state outside every store");

  auto wal = check_state_outside_stores(dir.path() / "v1.db-wal", source, target);
  ASSERT_FALSE(wal);
  EXPECT_EQ(wal.error().to_string(), "the --state directory " + (dir.path() / "v1.db-wal").string() +
                                         " overlaps the target store " + (dir.path() / "v1.db").string() +
                                         "; keep the state outside every store");

  auto upper = check_state_outside_stores(dir.path(), source, std::nullopt);
  EXPECT_FALSE(upper) << "a store inside the state directory overlaps too";
  EXPECT_TRUE(check_state_outside_stores(dir.path() / "state", source, target));
  EXPECT_TRUE(check_state_outside_stores(dir.path() / "state", {dir.path() / "pg.json", {}}, std::nullopt));
}

TEST(TargetApartTest, TargetInsideSourceOrItsSideFiles) {
  const StoreLocation rocks{false, "/data/rocks"};
  auto inside = check_target_apart(rocks, StoreLocation{false, "/data/rocks/v1"}, "data store");
  ASSERT_FALSE(inside);
  EXPECT_EQ(inside.error().to_string(),
            "the target store /data/rocks/v1 overlaps the source data store /data/rocks; the target must be a separate, new location");
  auto blob = check_target_apart(StoreLocation{false, "/blobs"}, StoreLocation{false, "/blobs/v1"}, "blob store");
  ASSERT_FALSE(blob);
  EXPECT_NE(blob.error().to_string().find("overlaps the source blob store /blobs;"), std::string::npos);
  EXPECT_FALSE(check_target_apart(StoreLocation{true, "/data/db"}, StoreLocation{true, "/data/db-wal"}, "data store"));
  EXPECT_TRUE(check_target_apart(rocks, StoreLocation{false, "/data/rocks2"}, "data store"));
}

TEST(RollbackChecksTest, StateApartAndTargetNew) {
  TempDir dir;
  auto overlap = check_rollback_state_apart(dir.path() / "fwd" / "rb", dir.path() / "fwd");
  ASSERT_FALSE(overlap);
  EXPECT_EQ(overlap.error().to_string(), "the rollback --state " + (dir.path() / "fwd" / "rb").string() +
                                             " overlaps the --forward-state " + (dir.path() / "fwd").string() +
                                             " of the migration; use a new directory");
  EXPECT_TRUE(check_rollback_state_apart(dir.path() / "rb", dir.path() / "fwd"));

  const fs::path def = dir.path() / "t.json";
  auto target_at = [&](const fs::path& p, const char* type) {
    write(def, std::string(R"({"@type":")") + type + R"(","path":")" + p.string() + R"("})");
    return check_rollback_target_new(def);
  };
  fs::create_directory(dir.path() / "empty");
  fs::create_directories(dir.path() / "lf" / "lost+found");
  fs::create_directory(dir.path() / "hidden");
  write(dir.path() / "hidden" / ".x", "");
  write(dir.path() / "old.db", "x");
  EXPECT_TRUE(target_at(dir.path() / "missing", "RocksDb"));
  EXPECT_TRUE(target_at(dir.path() / "empty", "RocksDb"));
  for (const char* taken : {"lf", "hidden", "old.db"}) {
    auto r = target_at(dir.path() / taken, "Sqlite");
    ASSERT_FALSE(r) << taken;
    EXPECT_EQ(r.error().to_string(), "the v0.16 rollback target " + (dir.path() / taken).string() +
                                         " already exists; rollback writes into a new, empty location only");
  }
}

TEST(SameNetworkStoreTest, SqlEndpointsAndClusters) {
  using nlohmann::json;
  struct Case {
    json a, b;
    bool same;
  };
  const Case cases[] = {
      {{{"@type", "PostgreSql"}, {"host", "LOCALHOST"}, {"database", "Mail"}},
       {{"@type", "PostgreSql"}, {"host", "127.0.0.1"}, {"port", 5432}, {"database", "mail"}},
       true},
      {{{"@type", "MySql"}}, {{"@type", "MySql"}, {"port", 3306}, {"host", "0:0:0:0:0:0:0:1"}}, true},
      {{{"@type", "MySql"}}, {{"@type", "MySql"}, {"port", 3307}}, false},
      {{{"@type", "MySql"}}, {{"@type", "PostgreSql"}}, false},
      {{{"@type", "PostgreSql"}, {"host", "DB.example"}}, {{"@type", "PostgreSql"}, {"host", "db.EXAMPLE"}}, true},
      {{{"@type", "PostgreSql"}, {"database", "a"}}, {{"@type", "PostgreSql"}, {"database", "b"}}, false},
      {{{"@type", "Sqlite"}, {"path", "/x"}}, {{"@type", "Sqlite"}, {"path", "/x"}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_network_store(c.a, c.b), c.same) << c.a.dump() << " " << c.b.dump();
  EXPECT_EQ(sql_endpoint({{"port", -1}, {"host", ""}}, 5432), (SqlEndpoint{"localhost", 5432, "tarnwick"}));
  EXPECT_EQ(sql_endpoint({{"port", 1.5}}, 3306).port, 3306u);
}

TEST(SameNetworkStoreTest, ClusterFiles) {
  TempDir dir;
  ::unsetenv("FDB_CLUSTER_FILE");
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(fdb_cluster_file(dir.path(), std::nullopt, nlohmann::json::object()), "/etc/foundationdb/fdb.cluster");
  EXPECT_TRUE(same_network_store({{"@type", "FoundationDb"}}, {{"@type", "FoundationDb"}}));
  write(dir.path() / "a.cluster", "  desc:id@127.0.0.1:4500\n");
  write(dir.path() / "b.cluster", "desc:id@127.0.0.1:4500");
  write(dir.path() / "c.cluster", "other:id@127.0.0.1:4500");
  EXPECT_TRUE(same_network_store({{"@type", "FoundationDb"}, {"clusterFile", "a.cluster"}},
                                 {{"@type", "FoundationDb"}, {"clusterFile", (dir.path() / "b.cluster").string()}}));
  EXPECT_FALSE(same_network_store({{"@type", "FoundationDb"}, {"clusterFile", "a.cluster"}},
                                  {{"@type", "FoundationDb"}, {"clusterFile", "c.cluster"}}));
  write(dir.path() / "fdb.cluster", "x");
  EXPECT_EQ(fdb_cluster_file(dir.path(), std::nullopt, nlohmann::json::object()), dir.path() / "fdb.cluster");
  EXPECT_EQ(fdb_cluster_file(dir.path(), "env.cluster", nlohmann::json::object()), dir.path() / "env.cluster");
  fs::current_path(cwd);
}

TEST(FingerprintTest, CanonicalFormAndFixedDigest) {
  TempDir dir;
  write(dir.path() / "a.json", "{\"b\": 1,\n  \"a\": {\"y\": [1, 2], \"x\": \"t\"}}\r\n");
  write(dir.path() / "b.json", R"({"a":{"x":"t","y":[1,2]},"b":1})");
  write(dir.path() / "c.json", R"({"a":{"x":"t","y":[1,2]},"b":2})");
  auto a = definition_fingerprint(dir.path() / "a.json");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(*a, *definition_fingerprint(dir.path() / "b.json"));
  EXPECT_NE(*a, *definition_fingerprint(dir.path() / "c.json"));
  // The digest is taken of the compact text with members in byte order,
  // written out in hexadecimal, first byte first.
  const state::ContentHash digest = state::content_hash(std::string_view(R"({"a":{"x":"t","y":[1,2]},"b":1})"));
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  EXPECT_EQ(*a, hex);
  write(dir.path() / "two.json", "{} {}");
  auto two = definition_fingerprint(dir.path() / "two.json");
  ASSERT_FALSE(two);
  EXPECT_TRUE(two.error().to_string().starts_with("cannot parse " + (dir.path() / "two.json").string() + ": "));
}

TEST(StoreIdentityTest, FingerprintsThenSourceLocation) {
  TempDir dir;
  write(dir.path() / "sqlite.json", R"({"@type":"Sqlite","path":"/srv/old.db"})");
  write(dir.path() / "rocks.json", R"({"@type":"RocksDb","path":"/srv/rocks"})");
  write(dir.path() / "pg.json", R"({"@type":"PostgreSql"})");
  write(dir.path() / "uri.json", R"({"@type":"Sqlite","path":"file:/srv/old.db"})");
  const PathMap map = order_path_map(map_of({{"/srv", "/mnt"}}));
  auto sqlite = store_identity({dir.path() / "sqlite.json", dir.path() / "pg.json", map});
  ASSERT_TRUE(sqlite);
  EXPECT_EQ(sqlite->source_location, "sqlite /mnt/old.db");
  EXPECT_EQ(sqlite->source_def_hash, *definition_fingerprint(dir.path() / "sqlite.json"));
  EXPECT_EQ(sqlite->target_def_hash, *definition_fingerprint(dir.path() / "pg.json"));
  EXPECT_EQ(store_identity({dir.path() / "rocks.json", dir.path() / "pg.json", map})->source_location, "directory /mnt/rocks");
  EXPECT_EQ(store_identity({dir.path() / "pg.json", dir.path() / "pg.json", map})->source_location, std::nullopt);
  auto uri = store_identity({dir.path() / "uri.json", dir.path() / "pg.json", {}});
  ASSERT_FALSE(uri);
  EXPECT_EQ(uri.error().kind(), CommandError::Kind::Usage);
  auto missing = store_identity({dir.path() / "pg.json", "missing-target.json", {}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "cannot read missing-target.json: No such file or directory");
}

}  // namespace
}  // namespace migrate::stores
