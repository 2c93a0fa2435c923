// The local registry file: absence, read and parse failures, and the mode
// of a written file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/json/json.h"
#include "v1/store/error_helpers.h"
#include "support/temp_dir.h"
#include "v1/registry/schema/address_book.h"
#include "v1/registry/schema/data_store.h"
#include "v1/store/registry/registry.h"

namespace v1::store {
namespace {

using v1::registry::ObjectType;
using v1::registry::schema::DataStore;
using v1::registry::schema::SecretKeyOptional;
using v1::registry::types::Duration;
using namespace v1::store::testing;

const ObjectType kDataStore(28);

Registry at(const std::filesystem::path& path) {
  Registry::Settings settings;
  settings.local_path = path.string();
  return Registry(Store(), std::move(settings));
}

void write_text(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LocalRegistryFileTest, MissingFilesAreAbsent) {
  tw::testing::TempDir dir;
  for (const auto& path : {dir / "none.json", dir / "missing" / "none.json"}) {
    auto local = at(path).get_local();
    ASSERT_TRUE(local);
    EXPECT_FALSE(*local);
    auto got = at(path).get(kDataStore, 12345);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
  }
}

TEST(LocalRegistryFileTest, ReadAndParseFailures) {
  tw::testing::TempDir dir;
  const auto path = dir / "local.json";
  const std::string read_prefix = "Failed to read data store settings at " + path.string() + ": ";
  const std::string parse_prefix = "Failed to parse data store settings at " + path.string() + ": ";
  struct Case {
    std::string text;
    std::string prefix;
  };
  for (const Case& c : {Case{"", parse_prefix}, Case{"{\"@type\": \"Sqlite\"} {}", parse_prefix},
                        Case{"{", parse_prefix}, Case{std::string("\xFF\xFE"), read_prefix}}) {
    write_text(path, c.text);
    auto local = at(path).get_local();
    ASSERT_FALSE(local);
    EXPECT_TRUE(local.error().starts_with(c.prefix)) << local.error();
    auto got = at(path).get(kDataStore, 1);
    ASSERT_FALSE(got);
    EXPECT_EQ(event_name(got.error()), "registry.local-read-error");
    EXPECT_EQ(context_keys(got.error()), (std::vector<std::string>{"causedBy", "reason"}));
    EXPECT_EQ(text_of(got.error(), trc::Key::Reason), local.error());
  }
}

TEST(LocalRegistryFileTest, WrittenFilesAreCompactJsonWithMode0600) {
  tw::testing::TempDir dir;
  const auto path = dir / "local.json";
  write_text(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const auto object = v1::registry::Object::from(v1::registry::schema::AddressBook{});
  ASSERT_TRUE(at(path).write_local(object));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  const std::string text = read_text(path);
  EXPECT_EQ(platform::json::Json::parse(text), object.serialize());
  EXPECT_EQ(text.find('\n'), std::string::npos);

  auto failed = at(dir / "missing" / "local.json").write_local(object);
  ASSERT_FALSE(failed);
  EXPECT_EQ(event_name(failed.error()), "registry.local-write-error");
  EXPECT_EQ(context_keys(failed.error()), (std::vector<std::string>{"causedBy", "reason"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// The file text of each back end, members in the order of the settings'
// fields after "@type", absent values as null; read back as the same object.
TEST(LocalRegistryFileTest, WrittenMembersFollowTheSettingsOrder) {
  struct Case {
    const char* name;
    DataStore store;
    std::string text;
  };
  std::vector<Case> cases;
  {
    DataStore d;
    d.variant = DataStore::kSqlite;
    d.sqlite.path = "/var/lib/tarnwick/data.sqlite";
    cases.push_back({"sqlite", d,
                     R"({"@type":"Sqlite","path":"/var/lib/tarnwick/data.sqlite","poolWorkers":null,)"
                     R"("poolMaxConnections":null})"});
  }
  {
    DataStore d;
    d.variant = DataStore::kRocksDb;
    d.rocksDb.path = "/data/rocks";
    d.rocksDb.poolWorkers = 8;
    cases.push_back({"rocksdb", d,
                     R"({"@type":"RocksDb","path":"/data/rocks","blobSize":4096,"bufferSize":134217728,)"
                     R"("poolWorkers":8,"cacheSize":null})"});
  }
  {
    DataStore d;
    d.variant = DataStore::kFoundationDb;
    d.foundationDb.clusterFile = "/etc/fdb.cluster";
    d.foundationDb.transactionRetryDelay = Duration{1, 500000000};
    cases.push_back({"foundationdb", d,
                     R"({"@type":"FoundationDb","clusterFile":"/etc/fdb.cluster","datacenterId":null,)"
                     R"("machineId":null,"transactionRetryDelay":1500,"transactionRetryLimit":null,)"
                     R"("transactionTimeout":null})"});
  }
  {
    DataStore d;
    d.variant = DataStore::kPostgreSql;
    d.postgreSql.connectTimeout = Duration{15, 0};
    d.postgreSql.useTls = true;
    d.postgreSql.poolRecyclingMethod = 2;
    d.postgreSql.host = "db.internal";
    d.postgreSql.authSecret.variant = SecretKeyOptional::kValue;
    d.postgreSql.authSecret.value.secret = "s\"3";
    v1::registry::schema::PostgreSqlSettings replica;
    replica.host = "replica";
    replica.authUsername.reset();
    replica.authSecret.variant = SecretKeyOptional::kEnvironmentVariable;
    replica.authSecret.environmentVariable.variableName = "PG_PASSWORD";
    d.postgreSql.readReplicas.push_back({2, replica});
    d.postgreSql.readReplicas.push_back({10, replica});
    cases.push_back({"postgresql", d,
                     R"({"@type":"PostgreSql","connectTimeout":15000,"useTls":true,"allowInvalidCerts":false,)"
                     R"("poolMaxConnections":null,"poolRecyclingMethod":"clean","readReplicas":{)"
                     R"("2":{"host":"replica","port":5432,"database":"tarnwick","authUsername":null,)"
                     R"("authSecret":{"@type":"EnvironmentVariable","variableName":"PG_PASSWORD"},"options":null},)"
                     R"("10":{"host":"replica","port":5432,"database":"tarnwick","authUsername":null,)"
                     R"("authSecret":{"@type":"EnvironmentVariable","variableName":"PG_PASSWORD"},"options":null}},)"
                     R"("host":"db.internal","port":5432,"database":"tarnwick","authUsername":"tarnwick",)"
                     R"("authSecret":{"@type":"Value","secret":"s\"3"},"options":null})"});
  }
  {
    DataStore d;
    d.variant = DataStore::kMySql;
    d.mySql.host = "mysql";
    d.mySql.authSecret.variant = SecretKeyOptional::kFile;
    d.mySql.authSecret.file.filePath = "/run/secrets/mysql";
    cases.push_back({"mysql", d,
                     R"({"@type":"MySql","idleTimeout":15000,"useTls":false,"allowInvalidCerts":false,)"
                     R"("maxAllowedPacket":null,"poolMaxConnections":null,"poolMinConnections":5,)"
                     R"("readReplicas":{},"host":"mysql","port":3306,"database":"tarnwick",)"
                     R"("authUsername":"tarnwick","authSecret":{"@type":"File","filePath":"/run/secrets/mysql"}})"});
  }
  tw::testing::TempDir dir;
  const auto path = dir / "local.json";
  for (const Case& c : cases) {
    const auto object = v1::registry::Object::from(c.store);
    ASSERT_TRUE(at(path).write_local(object)) << c.name;
    EXPECT_EQ(read_text(path), c.text) << c.name;
    auto back = at(path).get_local();
    ASSERT_TRUE(back && *back) << c.name << ": " << (back ? "absent" : back.error());
    EXPECT_EQ(**back, object) << c.name;
  }
}

TEST(LocalRegistryFileTest, TextsThatAreNotUtf8FailBeforeTheFileIsTouched) {
  tw::testing::TempDir dir;
  const auto path = dir / "local.json";
  write_text(path, "kept");
  DataStore d;
  d.variant = DataStore::kSqlite;
  d.sqlite.path = "/data/\xFF.sqlite";
  auto failed = at(path).write_local(v1::registry::Object::from(d));
  ASSERT_FALSE(failed);
  EXPECT_EQ(event_name(failed.error()), "registry.local-write-error");
  EXPECT_EQ(context_keys(failed.error()), (std::vector<std::string>{"causedBy", "reason"}));
  EXPECT_EQ(read_text(path), "kept");
}

// The DataStore object is written to the local file alone: the handle's
// store has no back end, so any store access would fail the write.
TEST(LocalRegistryFileTest, DataStoreWritesGoToTheLocalFileOnly) {
  tw::testing::TempDir dir;
  const auto path = dir / "local.json";
  const Registry registry = at(path);
  DataStore d;
  d.variant = DataStore::kSqlite;
  d.sqlite.path = "/a.sqlite";
  const auto first = v1::registry::Object::from(d);
  auto inserted = registry.write(registry::InsertOp{5, &first});
  ASSERT_TRUE(inserted) << inserted.error().to_string();
  EXPECT_TRUE(inserted->is_success());
  EXPECT_EQ(inserted->id, ObjectType::kSingletonId);
  const std::string first_text =
      R"({"@type":"Sqlite","path":"/a.sqlite","poolWorkers":null,"poolMaxConnections":null})";
  EXPECT_EQ(read_text(path), first_text);

  auto stored = registry.get(kDataStore, 5);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->hash, 0u);
  d.sqlite.path = "/b.sqlite";
  const auto second = v1::registry::Object::from(d);
  auto refused = registry.write(registry::UpdateOp{&second, &**stored, 5});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, registry::WriteResult::Kind::InvalidSingletonId);
  EXPECT_EQ(read_text(path), first_text);

  auto updated = registry.write(registry::UpdateOp{&second, &**stored, ObjectType::kSingletonId});
  ASSERT_TRUE(updated) << updated.error().to_string();
  EXPECT_TRUE(updated->is_success());
  EXPECT_EQ(read_text(path), R"({"@type":"Sqlite","path":"/b.sqlite","poolWorkers":null,"poolMaxConnections":null})");
}

}  // namespace
}  // namespace v1::store
