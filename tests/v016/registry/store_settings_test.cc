#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::DataStore;

const char* kStore = "DataStore";

std::string mysql(const char* members) { return std::string(R"({"@type": "MySql")") + members + "}"; }

TEST(StoreSettingsTest, MySqlDefaultsAndStoredForm) {
  auto o = read(kStore, mysql(R"(, "host": "db")"));
  const auto body = concat(concat(concat(hex("04 01 98 75 00 00 00 01 0A 01 05 00 02"), text_bytes("db")),
                                  concat(hex("EA 19 08"), text_bytes("tarnwick"))),
                           concat(concat(hex("01 08"), text_bytes("tarnwick")), hex("00")));
  ASSERT_EQ(body.size(), 37u);  // the variant tag and the 36 bytes of the body
  EXPECT_EQ(o.encode(), concat(hex("01"), body));
  EXPECT_EQ(*pickle::decode_object(o.kind(), concat(hex("01"), body)), o);
  EXPECT_EQ(findings(read(kStore, mysql(""))), std::vector<std::string>{"Property 'host' is required"});
  auto none = read(kStore, mysql(R"(, "host": "db", "timeout": null, "poolMaxConnections": null)"));
  EXPECT_FALSE(none.get<DataStore>()->mySql.timeout);
  EXPECT_FALSE(none.get<DataStore>()->mySql.poolMaxConnections);
  EXPECT_TRUE(value_json(none)["timeout"].is_null());
}

TEST(StoreSettingsTest, MySqlReadErrorsAndBounds) {
  for (const char* t : {R"("15s")", "-1", "1.5"})
    EXPECT_EQ(read_error(kStore, mysql((std::string(R"(, "timeout": )") + t).c_str())), "invalid Duration") << t;
  EXPECT_EQ(read_error(kStore, mysql(R"(, "useTls": null)")), "invalid type: null, expected a boolean");
  EXPECT_EQ(read_error(kStore, mysql(R"(, "readReplicas": [])")),
            "invalid type: sequence, expected a map of string keys to values");
  EXPECT_EQ(read_error(kStore, mysql(R"(, "readReplicas": {"x": {}})")), "invalid integer key: x");
  EXPECT_EQ(read_error(kStore, R"({"@type": "Rocksdb"})"),
            "unknown variant `Rocksdb`, expected one of `RocksDb`, `Sqlite`, `FoundationDb`, `PostgreSql`, `MySql`");
  EXPECT_EQ(read_error(kStore, "{}"), "missing field `@type`");
  EXPECT_EQ(read_error(kStore, R"({"@type": 5})"), "invalid type: integer `5`, expected variant identifier");
  EXPECT_EQ(findings(read(kStore, mysql(R"(, "host": "h", "maxAllowedPacket": 1023, "poolMaxConnections": 0,
      "poolMinConnections": 8193, "port": 65536)"))),
            (std::vector<std::string>{"Property 'maxAllowedPacket' is below minimum value of 1024",
                                      "Property 'poolMaxConnections' is below minimum value of 1",
                                      "Property 'poolMinConnections' exceeds maximum value of 8192",
                                      "Property 'port' exceeds maximum value of 65535"}));
  EXPECT_TRUE(findings(read(kStore, mysql(R"(, "host": "h", "maxAllowedPacket": 1073741824, "port": 65535,
      "poolMinConnections": 8192, "poolMaxConnections": 1)"))).empty());
  EXPECT_EQ(findings(read(kStore, mysql(R"(, "host": "h", "readReplicas": {"0": {"port": 0, "authUsername": ""}})"))),
            (std::vector<std::string>{"Property 'host' is required", "Property 'port' is below minimum value of 1",
                                      "Property 'authUsername' is required"}));
}

TEST(StoreSettingsTest, ReplicasOrderedByKey) {
  auto o = read(kStore, mysql(R"(, "host": "h", "readReplicas": {"10": {"host": "b"}, "2": {"host": "a"}})"));
  const auto& replicas = o.get<DataStore>()->mySql.readReplicas;
  ASSERT_EQ(replicas.size(), 2u);
  EXPECT_EQ(replicas[0].value.host, "a");
  EXPECT_EQ(replicas[0].number, 2u);
  EXPECT_EQ(value_json(o)["readReplicas"].begin().key(), "10");
  auto back = *pickle::decode_object(o.kind(), o.encode());
  auto shown = value_json(back)["readReplicas"];
  EXPECT_EQ(shown["0"]["host"], "a");
  EXPECT_EQ(shown["1"]["host"], "b");
}

TEST(StoreSettingsTest, PostgreSqlFoundationDbSqliteRocksDb) {
  auto pg = read(kStore, R"({"@type": "PostgreSql", "host": "p", "poolRecyclingMethod": "clean", "options": ""})");
  EXPECT_EQ(pg.get<DataStore>()->postgreSql.port, 5432u);
  EXPECT_EQ(findings(pg), std::vector<std::string>{"Property 'options' is required"});
  auto fdb = read(kStore, R"({"@type": "FoundationDb", "clusterFile": "", "transactionRetryLimit": 1001})");
  EXPECT_EQ(fdb.encode(), hex("01 02 01 00 00 00 00 01 E9 07 00"));
  EXPECT_EQ(findings(fdb), (std::vector<std::string>{"Property 'clusterFile' is required",
                                                     "Property 'transactionRetryLimit' exceeds maximum value of 1000"}));
  auto sqlite = read(kStore, R"({"@type": "Sqlite", "poolWorkers": 65})");
  EXPECT_EQ(findings(sqlite), (std::vector<std::string>{"Property 'path' is required",
                                                        "Property 'poolWorkers' exceeds maximum value of 64"}));
  auto rocks = read(kStore, R"({"@type": "RocksDb", "path": "/var/lib/store"})");
  const auto& r = rocks.get<DataStore>()->rocksDb;
  EXPECT_EQ(r.blobSize, 16834u);
  EXPECT_EQ(r.cacheSize, 134217728u);
  EXPECT_TRUE(findings(rocks).empty());
  // Revision 0 records carry no cacheSize, which then keeps its default.
  auto bytes = rocks.encode();
  bytes[0] = 0;
  bytes.resize(bytes.size() - 4);  // cacheSize 134217728 takes four LEB128 bytes
  auto old = pickle::decode_object(rocks.kind(), bytes);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->get<DataStore>()->rocksDb.cacheSize, 134217728u);
}

}  // namespace
}  // namespace v016::registry
