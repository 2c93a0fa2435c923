// Bringing up the registry handle: environment settings and bootstrap mode.
#include "v1/store/registry/build.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_dir.h"
#include "v1/store/open/open_data_store.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/map_paths.h"

namespace v1::store {
namespace {

EnvReader env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

Registry::Settings from(std::map<std::string, std::string> vars) {
  return settings_from_env(env_of(std::move(vars)), "node1");
}

TEST(RegistryBuildTest, HostNameAndFlags) {
  EXPECT_EQ(from({}).hostname, "node1");
  EXPECT_EQ(from({{"TARNWICK_HOSTNAME", ""}}).hostname, "node1");
  EXPECT_EQ(from({{"TARNWICK_HOSTNAME", "mx.example"}}).hostname, "mx.example");
  for (const auto& [value, expected] : std::vector<std::pair<std::string, bool>>{
           {"TRUE", true}, {"1", true}, {"true", true}, {"yes", false}, {"0", false}, {" true", false}}) {
    EXPECT_EQ(from({{"TARNWICK_RECOVERY_MODE", value}}).recovery_mode, expected) << value;
  }
  EXPECT_TRUE(from({{"TARNWICK_UPDATE_ROLE_PERMISSIONS", "True"}}).update_role_permissions);
  EXPECT_FALSE(from({{"TARNWICK_ROLE", ""}}).role);
  EXPECT_EQ(from({{"TARNWICK_ROLE", "mx"}}).role, "mx");
  EXPECT_EQ(from({}).node_id, 0);
}

TEST(RegistryBuildTest, RecoveryAdmin) {
  using Pair = std::optional<std::pair<std::string, std::string>>;
  EXPECT_EQ(from({{"TARNWICK_RECOVERY_ADMIN", " admin : se:cret "}}).recovery_admin, (Pair{{"admin", "se:cret"}}));
  for (const char* bad : {":pw", "admin:", "admin", "  : "}) {
    EXPECT_EQ(from({{"TARNWICK_RECOVERY_ADMIN", bad}}).recovery_admin, std::nullopt) << bad;
  }
}

TEST(RegistryBuildTest, PushShardAndPublicUrl) {
  for (const auto& [value, expected] : std::vector<std::pair<std::string, uint32_t>>{
           {"1", 0}, {"0", 0}, {"3", 2}, {"+3", 2}, {"4294967296", 0}, {"-3", 0}, {"+", 0},
           {"4294967295", 4294967294u}}) {
    EXPECT_EQ(from({{"TARNWICK_PUSH_SHARD", value}}).push_shard, expected) << value;
  }
  EXPECT_EQ(from({{"TARNWICK_PUBLIC_URL", "  https://mail.example//  "}}).public_url, "https://mail.example");
  EXPECT_EQ(from({{"TARNWICK_PUBLIC_URL", "//"}, {"TARNWICK_HTTPS_PORT", "443"}}).public_url, "https://node1:443");
  EXPECT_EQ(from({{"TARNWICK_HTTPS_PORT", "65536"}}).public_url, std::nullopt);
  EXPECT_EQ(from({{"TARNWICK_PUBLIC_URL", "https://a"}, {"TARNWICK_HTTPS_PORT", "443"}}).public_url, "https://a");
}

TEST(RegistryBuildTest, TemporaryPasswords) {
  const std::string pw = temporary_password();
  ASSERT_EQ(pw.size(), 16u);
  for (char c : pw) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
  EXPECT_NE(pw, temporary_password());
}

TEST(RegistryBuildTest, AMissingFileStartsBootstrapModeInMemory) {
  tw::testing::TempDir dir;
  auto pinned = build_registry((dir / "none.json").string(), std::nullopt,
                               env_of({{"TARNWICK_RECOVERY_ADMIN", "root:pw"}}));
  ASSERT_TRUE(pinned) << pinned.error();
  EXPECT_EQ(pinned->store().kind(), StoreKind::InMemory);
  EXPECT_TRUE(pinned->settings().recovery_mode);
  EXPECT_EQ(pinned->settings().recovery_admin, (std::pair<std::string, std::string>{"root", "pw"}));

  ::testing::internal::CaptureStderr();
  auto temporary = build_registry((dir / "none.json").string(), std::nullopt, env_of({}));
  const std::string banner = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(temporary);
  ASSERT_TRUE(temporary->settings().recovery_admin);
  EXPECT_EQ(temporary->settings().recovery_admin->first, "admin");
  EXPECT_NE(banner.find("   password: " + temporary->settings().recovery_admin->second + "\n"), std::string::npos);
  EXPECT_TRUE(banner.starts_with("\n\u2550"));

  std::ofstream(dir / "bad.json") << "{";
  auto bad = build_registry((dir / "bad.json").string(), std::nullopt, env_of({}));
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("Failed to parse data store settings at ")) << bad.error();
}

using v1::registry::schema::DataStore;

// A path map that records its calls and moves everything under /srv to the
// given directory.
struct RecordingMap {
  std::string to;
  std::vector<std::string> calls;
  PathMap map() {
    return [this](std::string_view path) {
      calls.emplace_back(path);
      return path.starts_with("/srv/") ? to + std::string(path.substr(4)) : std::string(path);
    };
  }
};

TEST(RegistryBuildTest, PathMapsRewriteTheLocationsOfFileBasedStores) {
  struct Case {
    const char* name;
    DataStore in;
    std::vector<std::string> calls;
    DataStore out;
  };
  std::vector<Case> cases;
  DataStore d;
  d.variant = DataStore::kSqlite;
  d.sqlite.path = "/srv/data.sqlite";
  d.sqlite.poolWorkers = 2;
  DataStore mapped = d;
  mapped.sqlite.path = "/mnt/data.sqlite";
  cases.push_back({"sqlite", d, {"/srv/data.sqlite"}, mapped});
  d = DataStore{};
  d.variant = DataStore::kRocksDb;
  d.rocksDb.path = "/var/rocks";  // unmatched: the map's answer is taken as it is
  cases.push_back({"rocksdb", d, {"/var/rocks"}, d});
  d = DataStore{};
  d.variant = DataStore::kFoundationDb;
  d.foundationDb.machineId = "m1";
  cases.push_back({"foundationdb without a cluster file", d, {}, d});
  d.foundationDb.clusterFile = "/srv/fdb.cluster";
  mapped = d;
  mapped.foundationDb.clusterFile = "/mnt/fdb.cluster";
  cases.push_back({"foundationdb", d, {"/srv/fdb.cluster"}, mapped});
  d = DataStore{};
  d.variant = DataStore::kPostgreSql;
  d.postgreSql.host = "/srv/socket";
  cases.push_back({"postgresql", d, {}, d});
  d = DataStore{};
  d.variant = DataStore::kMySql;
  d.mySql.host = "/srv/socket";
  cases.push_back({"mysql", d, {}, d});
  for (const Case& c : cases) {
    RecordingMap map{"/mnt", {}};
    EXPECT_EQ(registry::map_data_store_paths(c.in, map.map()), c.out) << c.name;
    EXPECT_EQ(map.calls, c.calls) << c.name;
  }
}

TEST(RegistryBuildTest, AFoundFileOpensTheMappedStoreWithItsTables) {
  tw::testing::TempDir dir;
  const auto local = (dir / "config.json").string();
  std::ofstream(local) << R"({"@type":"Sqlite","path":"/srv/data.sqlite"})";
  RecordingMap map{dir.path().string(), {}};
  auto built = build_registry(local, map.map(), env_of({}));
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(map.calls, std::vector<std::string>{"/srv/data.sqlite"});
  EXPECT_EQ(built->store().kind(), StoreKind::Sqlite);
  EXPECT_TRUE(std::filesystem::exists(dir / "data.sqlite"));
  EXPECT_FALSE(built->settings().recovery_mode);
  EXPECT_EQ(built->local_path(), local);
  // The tables exist: a write and a read of a registry key succeed.
  WriteBatch batch;
  batch.set(registry::presence_class(5, 1), {});
  ASSERT_TRUE(built->store().commit(batch));
  auto present = built->store().exists(ValueKey{0, 0, 0, registry::presence_class(5, 1)});
  ASSERT_TRUE(present);
  EXPECT_TRUE(*present);

  // Without a map the definition's own path is opened.
  std::ofstream(local) << R"({"@type":"Sqlite","path":")" << (dir / "own.sqlite").string() << R"("})";
  ASSERT_TRUE(build_registry(local, std::nullopt, env_of({})));
  EXPECT_TRUE(std::filesystem::exists(dir / "own.sqlite"));

  // An opening failure ends the build with the opening's message.
  std::ofstream(local) << R"({"@type":"FoundationDb"})";
  auto refused = build_registry(local, map.map(), env_of({}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kFoundationDbRefused);
}

}  // namespace
}  // namespace v1::store
