// The DataStore kind: stored bytes of the worked examples in both
// directions, corrupt records, validation bounds and the generic value.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema/store.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::DataStore;

const char* kStore = "DataStore";

TEST(DataStoreTest, WorkedExamplesInBothDirections) {
  DataStore rocks;
  rocks.rocksDb.path = "/srv/db";
  const auto rocks_bytes = hex("01 00 07 2f 73 72 76 2f 64 62 c2 83 01 80 80 80 40 00 80 80 80 40");
  ASSERT_EQ(rocks_bytes.size(), 22u);
  EXPECT_EQ(Object::from(rocks).encode(), rocks_bytes);
  EXPECT_EQ(*decode(kStore, "01 00 07 2f 73 72 76 2f 64 62 c2 83 01 80 80 80 40 00 80 80 80 40").get<DataStore>(),
            rocks);

  DataStore sqlite;
  sqlite.variant = DataStore::kSqlite;
  sqlite.sqlite = {"/srv/db", 8, 10};
  EXPECT_EQ(Object::from(sqlite).encode(), hex("01 01 07 2f 73 72 76 2f 64 62 01 08 0a"));
  EXPECT_EQ(*decode(kStore, "01 01 07 2f 73 72 76 2f 64 62 01 08 0a").get<DataStore>(), sqlite);
}

TEST(DataStoreTest, StoredRecordCases) {
  struct Case {
    const char* name;
    const char* hex;
    bool decodes;
  };
  const Case cases[] = {
      {"ends after the first byte", "01", false},
      {"variant index 5", "01 05 00 00", false},
      {"variant index in two bytes", "01 81 00 00 00 0a", true},
      {"variant index with a third continued byte", "01 81 80 80 00", false},
      {"presence byte 02", "01 01 00 02 0a", false},
      {"no presence byte", "01 01 00", false},
      {"path not UTF-8", "01 01 01 ff 00 0a", false},
      {"extra bytes after the last field", "01 01 00 00 0a ff ff", true},
      {"revision 0 without cacheSize", "00 00 00 01 01 00", true},
      {"revision 1 needs cacheSize", "01 00 00 01 01 00", false},
  };
  for (const auto& c : cases) EXPECT_EQ(decodes(kStore, c.hex), c.decodes) << c.name;
  EXPECT_EQ(decode(kStore, "00 00 00 01 01 00").get<DataStore>()->rocksDb.cacheSize, 134217728u);
  EXPECT_EQ(decode(kStore, "01 00 00 01 01 00 05").get<DataStore>()->rocksDb.cacheSize, 5u);
}

TEST(DataStoreTest, ValidationBounds) {
  struct Case {
    const char* json;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {R"({"@type": "RocksDb"})", {"Property 'path' is required"}},
      {R"({"@type": "RocksDb", "path": "p", "blobSize": 1023})", {"Property 'blobSize' is below minimum value of 1024"}},
      {R"({"@type": "RocksDb", "path": "p", "blobSize": 1048577})",
       {"Property 'blobSize' exceeds maximum value of 1048576"}},
      {R"({"@type": "RocksDb", "path": "p", "blobSize": 1024, "bufferSize": 4294967296, "cacheSize": 17179869184})",
       {}},
      {R"({"@type": "RocksDb", "path": "p", "bufferSize": 8388607, "cacheSize": 17179869185})",
       {"Property 'bufferSize' is below minimum value of 8388608",
        "Property 'cacheSize' exceeds maximum value of 17179869184"}},
      {R"({"@type": "RocksDb", "path": "p", "poolWorkers": 0})", {"Property 'poolWorkers' is below minimum value of 1"}},
      {R"({"@type": "RocksDb", "path": "p", "poolWorkers": 65})", {"Property 'poolWorkers' exceeds maximum value of 64"}},
      {R"({"@type": "RocksDb", "path": "p", "poolWorkers": null})", {}},
      {R"({"@type": "Sqlite", "path": "p", "poolWorkers": 64, "poolMaxConnections": 8193})",
       {"Property 'poolMaxConnections' exceeds maximum value of 8192"}},
      {R"({"@type": "Sqlite", "poolMaxConnections": 0})",
       {"Property 'path' is required", "Property 'poolMaxConnections' is below minimum value of 1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(findings(read(kStore, c.json)), c.findings) << c.json;
}

TEST(DataStoreTest, ValueFormReader) {
  auto sqlite = read(kStore, R"({"path": "/p", "@type": "Sqlite"})");
  EXPECT_EQ(sqlite.get<DataStore>()->sqlite, (schema::SqliteStore{"/p", std::nullopt, 10}));
  auto array = read(kStore, R"(["Sqlite", "/srv/db"])");
  EXPECT_EQ(array.get<DataStore>()->sqlite, (schema::SqliteStore{"/srv/db", std::nullopt, 10}));
  auto ignored = read(kStore, R"({"@type": "RocksDb", "id": "x", "poolMaxConnections": "y"})");
  EXPECT_EQ(ignored.get<DataStore>()->rocksDb, schema::RocksDbStore{});
  const std::string names = "expected one of `RocksDb`, `Sqlite`, `FoundationDb`, `PostgreSql`, `MySql`";
  EXPECT_EQ(read_error(kStore, R"({"@type": "Rocks"})"), "unknown variant `Rocks`, " + names);
  EXPECT_EQ(read_error(kStore, R"({"@type": ""})"), "unknown variant ``, " + names);
  EXPECT_EQ(read_error(kStore, R"({"@type": null})"), "invalid type: null, expected variant identifier");
  EXPECT_EQ(read_error(kStore, R"({"@type": {}})"), "invalid type: map, expected variant identifier");
  EXPECT_EQ(read_error(kStore, "[]"), "missing field `@type`");
  EXPECT_EQ(read_error(kStore, "true"), "invalid type: boolean `true`, expected internally tagged enum DataStore");
}

TEST(DataStoreTest, GenericValue) {
  DataStore rocks;
  rocks.rocksDb.path = "/srv/db";
  EXPECT_EQ(value_json(Object::from(rocks)),
            parse(R"({"path": "/srv/db", "blobSize": 16834, "bufferSize": 134217728, "poolWorkers": null,
                     "cacheSize": 134217728, "@type": "RocksDb"})"));
  auto v = Object::from(rocks).to_value();
  const auto& entries = *v.as_object();
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries.back().first.text(), "@type");
  EXPECT_EQ(entries[3].first.text(), "poolWorkers");
}

}  // namespace
}  // namespace v016::registry
