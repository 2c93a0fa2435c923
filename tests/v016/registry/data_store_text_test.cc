// Store definition texts: each back end with its defaults, the array form,
// and the reader's errors with their positions; the JSON text writer and
// its round trip through the reader.
#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"
#include "v016/registry/data_store_text.h"
#include "v016/registry/data_store_writer.h"
#include "v016/registry/object.h"
#include "v016/registry/pickle.h"

namespace v016::registry {
namespace {

using schema::DataStore;

DataStore read_text(const std::string& text) {
  auto r = data_store::deserialize_value(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : DataStore{};
}

std::string text_error(const std::string& text) {
  auto r = data_store::deserialize_value(text);
  return r ? std::string("(read)") : r.error().text();
}

std::string write_text(const DataStore& store) {
  auto t = data_store::to_json_text(store);
  EXPECT_TRUE(t) << (t ? "" : t.error());
  return t ? *t : std::string();
}

TEST(DataStoreTextTest, EachBackEndReadsWithItsDefaults) {
  auto rocks = read_text(R"({"@type": "RocksDb", "path": "/srv/db"})");
  EXPECT_EQ(rocks.variant, DataStore::kRocksDb);
  EXPECT_EQ(rocks.rocksDb, (schema::RocksDbStore{"/srv/db", 16834, 134217728, std::nullopt, 134217728}));

  // "@type" may follow the settings; keys of no field are skipped.
  auto sqlite = read_text("{\n  \"path\": \"/srv/db\",\n  \"id\": 5,\n  \"blobSize\": \"x\",\n  \"@type\": \"Sqlite\"\n}\n");
  EXPECT_EQ(sqlite.variant, DataStore::kSqlite);
  EXPECT_EQ(sqlite.sqlite, (schema::SqliteStore{"/srv/db", std::nullopt, 10}));

  auto fdb = read_text(R"({"@type": "FoundationDb"})");
  EXPECT_EQ(fdb.variant, DataStore::kFoundationDb);
  EXPECT_EQ(fdb.foundationDb, schema::FoundationDbStore{});

  auto pg = read_text(R"({"@type": "PostgreSql", "host": "db"})");
  EXPECT_EQ(pg.variant, DataStore::kPostgreSql);
  EXPECT_EQ(pg.postgreSql.port, 5432u);
  EXPECT_EQ(pg.postgreSql.database, "tarnwick");
  EXPECT_EQ(pg.postgreSql.authUsername, "tarnwick");
  EXPECT_EQ(pg.postgreSql.timeout, types::Duration::from_millis(15000));
  EXPECT_EQ(pg.postgreSql.poolMaxConnections, 10u);
  EXPECT_EQ(pg.postgreSql.poolRecyclingMethod, schema::PostgreSqlRecyclingMethod::fast);
  EXPECT_EQ(pg.postgreSql.authSecret.variant, schema::SecretKeyOptional::kNone);

  auto my = read_text(R"({"@type": "MySql", "host": "db", "readReplicas": {"1": {"host": "r"}}})");
  EXPECT_EQ(my.variant, DataStore::kMySql);
  EXPECT_EQ(my.mySql.port, 3306u);
  EXPECT_EQ(my.mySql.poolMinConnections, 5u);
  ASSERT_EQ(my.mySql.readReplicas.size(), 1u);
  EXPECT_EQ(my.mySql.readReplicas[0].number, 1u);
  EXPECT_EQ(my.mySql.readReplicas[0].value.port, 3306u);

  auto array = read_text(R"(["Sqlite", "/srv/db"])");
  EXPECT_EQ(array.variant, DataStore::kSqlite);
  EXPECT_EQ(array.sqlite, (schema::SqliteStore{"/srv/db", std::nullopt, 10}));
  auto nulls = read_text(R"(["RocksDb", "/p", 2048, 8388608, null])");
  EXPECT_EQ(nulls.rocksDb, (schema::RocksDbStore{"/p", 2048, 8388608, std::nullopt, 134217728}));
}

TEST(DataStoreTextTest, ReaderErrors) {
  const std::string names = "expected one of `RocksDb`, `Sqlite`, `FoundationDb`, `PostgreSql`, `MySql`";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"{}", "missing field `@type` at line 1 column 2"},
      {"[]", "missing field `@type` at line 1 column 2"},
      {R"({"path": "/p"}  )", "missing field `@type` at line 1 column 14"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"x", "expected value at line 1 column 1"},
      {R"({"@type":"rocksdb"})", "unknown variant `rocksdb`, " + names + " at line 1 column 18"},
      {R"({"@type":"Rocks"})", "unknown variant `Rocks`, " + names + " at line 1 column 16"},
      {R"({"@type":""})", "unknown variant ``, " + names + " at line 1 column 11"},
      {"{\n  \"@type\": \"Rocks\"\n}", "unknown variant `Rocks`, " + names + " at line 2 column 18"},
      {R"({"@type":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 10"},
      {R"({"@type":null})", "invalid type: null, expected variant identifier at line 1 column 13"},
      {R"({"@type":{}})", "invalid type: map, expected variant identifier at line 1 column 9"},
      {R"(["RocksDb"x])", "expected `,` or `]` at line 1 column 11"},
      {R"([true])", "invalid type: boolean `true`, expected variant identifier at line 1 column 5"},
      {R"({"@type":"Sqlite","@type":"Sqlite"})", "duplicate field `@type` at line 1 column 25"},
      {R"({"@type":"Sqlite"} x)", "trailing characters at line 1 column 20"},
      {R"({"@type":"Sqlite"}{})", "trailing characters at line 1 column 19"},
      {R"("RocksDb")", "invalid type: string \"RocksDb\", expected internally tagged enum DataStore at line 1 column 9"},
      {"5", "invalid type: integer `5`, expected internally tagged enum DataStore at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {R"({"@type" "RocksDb"})", "expected `:` at line 1 column 10"},
      {R"({"@type":"RocksDb",})", "trailing comma at line 1 column 20"},
      {R"({"@type":"RocksDb" "path":"/p"})", "expected `,` or `}` at line 1 column 20"},
      {R"({"@type":"RocksDb","path":"/p)", "EOF while parsing a string at line 1 column 29"},
      {R"({"@type":"RocksDb",5:1})", "key must be a string at line 1 column 20"},
      {R"({"@type":"RocksDb","blobSize":01})", "invalid number at line 1 column 32"},
      {R"({"@type":"RocksDb","path":"a\qb"})", "invalid escape at line 1 column 30"},
      // The tag is checked before any setting is read.
      {R"({"blobSize":"x","@type":"Nope"})", "unknown variant `Nope`, " + names + " at line 1 column 30"},
      // Errors of the settings carry no position, and come before trailing text.
      {R"({"@type":"RocksDb","blobSize":"x"} x)", "invalid type: string \"x\", expected u64"},
      {R"({"@type":"Sqlite","path":"a","path":"b"})", "duplicate field `path`"},
      {R"({"@type":"MySql","readReplicas":{"0":{"host":"a","host":"b"}}})", "duplicate field `host`"},
      {R"(["MySql",null,false,false,null,10,5,{},"h",3306,"d",null,{"@type":"None","@type":"None"}])",
       "duplicate field `@type`"},
      {R"({"@type":"Sqlite","poolWorkers":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"@type":"PostgreSql","timeout":"15s"})", "invalid Duration"},
      {R"({"@type":"MySql","useTls":1})", "invalid type: integer `1`, expected a boolean"},
      {R"(["Sqlite","/p",null,10,5])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["Sqlite",5,null,10,5])", "invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_error(c.text), c.error) << c.text;

  std::string deep = R"({"@type":"Sqlite","x":)" + std::string(200, '[');
  EXPECT_EQ(text_error(deep), "recursion limit exceeded at line 1 column 149");
  std::string ok_depth = R"({"@type":"Sqlite","x":)" + std::string(126, '[') + std::string(126, ']') + "}";
  EXPECT_EQ(text_error(ok_depth), "(read)");
}

TEST(DataStoreTextTest, VariantNames) {
  EXPECT_EQ(data_store::from_name("RocksDb"), DataStore::kRocksDb);
  EXPECT_EQ(data_store::from_name("MySql"), DataStore::kMySql);
  EXPECT_EQ(data_store::from_value(platform::json::Json("PostgreSql")), DataStore::kPostgreSql);
  EXPECT_EQ(data_store::from_name("mysql").error().text(),
            "unknown variant `mysql`, expected one of `RocksDb`, `Sqlite`, `FoundationDb`, `PostgreSql`, `MySql`");
  EXPECT_EQ(data_store::from_value(platform::json::Json(3)).error().text(),
            "invalid type: integer `3`, expected variant identifier");
}

TEST(DataStoreTextTest, WriterTextForm) {
  DataStore rocks;
  rocks.rocksDb.path = "/srv/db";
  EXPECT_EQ(write_text(rocks),
            R"({"@type":"RocksDb","path":"/srv/db","blobSize":16834,"bufferSize":134217728,)"
            R"("poolWorkers":null,"cacheSize":134217728})");

  DataStore sqlite;
  sqlite.variant = DataStore::kSqlite;
  sqlite.sqlite = {"a\"b\\c\n", 8, 10};
  EXPECT_EQ(write_text(sqlite), R"({"@type":"Sqlite","path":"a\"b\\c\n","poolWorkers":8,"poolMaxConnections":10})");

  DataStore fdb;
  fdb.variant = DataStore::kFoundationDb;
  fdb.foundationDb.clusterFile = "/etc/fdb.cluster";
  fdb.foundationDb.transactionRetryDelay = types::Duration{1, 500700000};
  EXPECT_EQ(write_text(fdb), R"({"@type":"FoundationDb","clusterFile":"/etc/fdb.cluster","datacenterId":null,)"
                             R"("machineId":null,"transactionRetryDelay":1500,"transactionRetryLimit":null,)"
                             R"("transactionTimeout":null})");

  DataStore pg;
  pg.variant = DataStore::kPostgreSql;
  pg.postgreSql.host = "db";
  EXPECT_EQ(write_text(pg), R"({"@type":"PostgreSql","timeout":15000,"useTls":false,"allowInvalidCerts":false,)"
                            R"("poolMaxConnections":10,"poolRecyclingMethod":"fast","readReplicas":{},"host":"db",)"
                            R"("port":5432,"database":"tarnwick","authUsername":"tarnwick",)"
                            R"("authSecret":{"@type":"None"},"options":null})");
  pg.postgreSql.timeout.reset();
  pg.postgreSql.poolRecyclingMethod = schema::PostgreSqlRecyclingMethod::verified;
  pg.postgreSql.authSecret.variant = schema::SecretKeyOptional::kEnvironmentVariable;
  pg.postgreSql.authSecret.environmentVariable.variableName = "PGPASS";
  pg.postgreSql.readReplicas.push_back({0, {"r0", 5433, "d", std::nullopt, {}, "o"}});
  const auto text = write_text(pg);
  EXPECT_NE(text.find(R"("timeout":null,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("poolRecyclingMethod":"verified")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("readReplicas":{"0":{"host":"r0","port":5433,"database":"d","authUsername":null,)"
                      R"("authSecret":{"@type":"None"},"options":"o"}})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("authSecret":{"@type":"EnvironmentVariable","variableName":"PGPASS"})"), std::string::npos);
  pg.postgreSql.poolRecyclingMethod = schema::PostgreSqlRecyclingMethod::clean;
  EXPECT_NE(write_text(pg).find(R"("poolRecyclingMethod":"clean")"), std::string::npos);

  DataStore my;
  my.variant = DataStore::kMySql;
  my.mySql.host = "m";
  my.mySql.authSecret.variant = schema::SecretKeyOptional::kValue;
  my.mySql.authSecret.value.secret = "pw";
  EXPECT_EQ(write_text(my), R"({"@type":"MySql","timeout":15000,"useTls":false,"allowInvalidCerts":false,)"
                            R"("maxAllowedPacket":null,"poolMaxConnections":10,"poolMinConnections":5,)"
                            R"("readReplicas":{},"host":"m","port":3306,"database":"tarnwick",)"
                            R"("authUsername":"tarnwick","authSecret":{"@type":"Value","secret":"pw"}})");
  my.mySql.authSecret.variant = schema::SecretKeyOptional::kFile;
  my.mySql.authSecret.file.filePath = "/run/pw";
  EXPECT_NE(write_text(my).find(R"("authSecret":{"@type":"File","filePath":"/run/pw"})"), std::string::npos);
}

TEST(DataStoreTextTest, WrittenTextReadsBackEqual) {
  std::vector<DataStore> stores(5);
  for (std::uint16_t i = 0; i < 5; ++i) stores[i].variant = i;
  stores[0].rocksDb = {"/srv/db", 4096, 8388608, 4, 8388608};
  stores[1].sqlite = {"/srv/x.db", std::nullopt, 7};
  stores[2].foundationDb.machineId = "m1";
  stores[2].foundationDb.transactionTimeout = types::Duration::from_millis(2500);
  stores[3].postgreSql.host = "p";
  stores[3].postgreSql.options = "-c x=1";
  stores[3].postgreSql.readReplicas.push_back({3, {"r", 1, "d", "u", {}, std::nullopt}});
  stores[3].postgreSql.readReplicas.push_back({9, {"s", 2, "e", std::nullopt, {}, "o"}});
  stores[4].mySql.host = "m";
  stores[4].mySql.maxAllowedPacket = 65536;
  stores[4].mySql.poolMinConnections.reset();
  stores[4].mySql.readReplicas.push_back({0, {"r", 1, "d", "u", {}}});
  for (const auto& s : stores) {
    const auto text = write_text(s);
    EXPECT_EQ(read_text(text), s) << text;
  }
}

TEST(DataStoreTextTest, ReplicasDecodedFromTheStoredFormAreKeyedByPosition) {
  DataStore pg;
  pg.variant = DataStore::kPostgreSql;
  pg.postgreSql.host = "p";
  pg.postgreSql.readReplicas.push_back({4, {"a", 1, "d", std::nullopt, {}, std::nullopt}});
  pg.postgreSql.readReplicas.push_back({7, {"b", 1, "d", std::nullopt, {}, std::nullopt}});
  auto back = pickle::decode_object(ObjectType(DataStore::kKind), Object::from(pg).encode());
  ASSERT_TRUE(back);
  const auto text = write_text(*back->get<DataStore>());
  EXPECT_NE(text.find(R"("readReplicas":{"0":{"host":"a")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(},"1":{"host":"b")"), std::string::npos) << text;
}

}  // namespace
}  // namespace v016::registry
