// The DataStore kind: the definition text of each back end with its
// defaults, the array form, the reader's errors (from a text, with their
// positions, and from a parsed value), the writer and its round trip, and
// the bounds the validator checks.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/data_store_text.h"
#include "v1/registry/object.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::DataStore;

const ObjectType kKind = ObjectType(DataStore::kKind);
const std::string kNames = "expected one of `RocksDb`, `Sqlite`, `FoundationDb`, `PostgreSql`, `MySql`";

DataStore read_text(const std::string& text) {
  auto r = data_store::deserialize_text(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : DataStore{};
}

std::string text_error(const std::string& text) {
  auto r = data_store::deserialize_text(text);
  return r ? std::string("(read)") : r.error().text();
}

std::string value_error(const std::string& text) {
  auto r = json::deserialize_object(kKind, Json::parse(text));
  return r ? std::string("(read)") : r.error().text();
}

ValidationErrors findings(const DataStore& store) {
  ValidationErrors out;
  Object::from(store).validate(out);
  return out;
}

Property prop(const char* name) { return Property::parse(name).value(); }

TEST(DataStoreTest, KindNumberAndFlags) {
  EXPECT_EQ(kKind.id(), 28);
  EXPECT_EQ(kKind.flags(), 0x0011);
  EXPECT_EQ(desc::find_type("DataStoreType")->enumeration->values.size(), 5u);
}

TEST(DataStoreTest, EachBackEndReadsWithItsDefaults) {
  auto rocks = read_text(R"({"@type": "RocksDb", "path": "/srv/db"})");
  EXPECT_EQ(rocks.variant, DataStore::kRocksDb);
  EXPECT_EQ(rocks.rocksDb, (schema::RocksDbStore{"/srv/db", 4096, 134217728, std::nullopt, std::nullopt}));

  auto lite = read_text(R"({"path": "/srv/t.db", "@type": "Sqlite"})");
  EXPECT_EQ(lite.variant, DataStore::kSqlite);
  EXPECT_EQ(lite.sqlite, (schema::SqliteStore{"/srv/t.db", std::nullopt, std::nullopt}));

  auto fdb = read_text(R"({"@type": "FoundationDb"})");
  EXPECT_EQ(fdb.variant, DataStore::kFoundationDb);
  EXPECT_EQ(fdb.foundationDb, schema::FoundationDbStore{});

  auto pg = read_text(R"({"@type": "PostgreSql", "host": "db", "authSecret": {"@type": "Value", "secret": "s"}})");
  EXPECT_EQ(pg.variant, DataStore::kPostgreSql);
  EXPECT_EQ(pg.postgreSql.host, "db");
  EXPECT_EQ(pg.postgreSql.port, 5432u);
  EXPECT_EQ(pg.postgreSql.database, "tarnwick");
  EXPECT_EQ(pg.postgreSql.authUsername, "tarnwick");
  EXPECT_EQ(pg.postgreSql.authSecret.variant, schema::SecretKeyOptional::kValue);
  EXPECT_EQ(pg.postgreSql.connectTimeout, types::Duration::from_millis(15000));

  auto my = read_text(R"(["MySql"])");
  EXPECT_EQ(my.variant, DataStore::kMySql);
  EXPECT_EQ(my.mySql, schema::MySqlStore{});
  EXPECT_EQ(my.mySql.port, 3306u);
  EXPECT_EQ(my.mySql.database, "tarnwick");
  EXPECT_EQ(my.mySql.poolMinConnections, 5u);
}

TEST(DataStoreTest, RocksDbForms) {
  const schema::RocksDbStore defaults{"", 4096, 134217728, std::nullopt, std::nullopt};
  EXPECT_EQ(read_text(R"({"@type":"RocksDb"})").rocksDb, defaults);
  EXPECT_EQ(read_text(R"(["RocksDb"])").rocksDb, defaults);
  EXPECT_EQ(read_text(R"(["RocksDb", "/p", 8192])").rocksDb,
            (schema::RocksDbStore{"/p", 8192, 134217728, std::nullopt, std::nullopt}));
  EXPECT_EQ(read_text(R"(["RocksDb", "/p", 1, 2, 3, 4])").rocksDb, (schema::RocksDbStore{"/p", 1, 2, 3, 4}));
  // Null makes an optional absent; unknown keys and another back end's
  // settings are skipped.
  EXPECT_EQ(read_text(R"({"@type":"RocksDb","cacheSize":null,"poolWorkers":null,"x":[1,{}]})").rocksDb, defaults);
  EXPECT_EQ(read_text(R"({"host":"h","@type":"Sqlite","port":"x"})").sqlite, schema::SqliteStore{});
}

TEST(DataStoreTest, TextErrorsWithTheirPositions) {
  const struct {
    std::string text, error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `@type` at line 1 column 2"},
      {"[]", "missing field `@type` at line 1 column 2"},
      {R"({"path": "/p"})", "missing field `@type` at line 1 column 14"},
      {R"({"@type":"sqlite"})", "unknown variant `sqlite`, " + kNames + " at line 1 column 17"},
      {R"({"@type":"SQLite"})", "unknown variant `SQLite`, " + kNames + " at line 1 column 17"},
      {R"({"@type":"FoundationDB"})", "unknown variant `FoundationDB`, " + kNames + " at line 1 column 23"},
      {R"({"@type":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 10"},
      {R"({"@type":null})", "invalid type: null, expected variant identifier at line 1 column 13"},
      {R"({"@type":"Sqlite","@type":"Sqlite"})", "duplicate field `@type` at line 1 column 25"},
      {R"({"@type":"Sqlite"} x)", "trailing characters at line 1 column 20"},
      {R"("RocksDb")", "invalid type: string \"RocksDb\", expected internally tagged enum DataStore at line 1 column 9"},
      // Errors of the settings carry no position.
      {R"(["RocksDb","/p",1,2,3,4,5])", "invalid length 6, expected 5 elements in sequence"},
      {R"({"@type":"RocksDb","blobSize":null})", "invalid type: null, expected u64"},
      {R"({"@type":"RocksDb","path":null})", "invalid type: null, expected a string"},
      {R"({"@type":"RocksDb","bufferSize":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"@type":"RocksDb","cacheSize":"1"})", "invalid type: string \"1\", expected u64"},
      {R"({"@type":"RocksDb","path":"a","path":"b"})", "duplicate field `path`"},
      // Document order: the repeated field comes before a later bad value.
      {R"({"@type":"RocksDb","path":"a","path":"b","blobSize":"x"})", "duplicate field `path`"},
      {R"({"@type":"RocksDb","blobSize":"x","path":"a","path":"b"})", "invalid type: string \"x\", expected u64"},
      {R"({"@type":"PostgreSql","readReplicas":{"0":{"host":"a","host":"b"}}})", "duplicate field `host`"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_error(c.text), c.error) << c.text;
}

TEST(DataStoreTest, ValueErrorsCarryNoPosition) {
  const struct {
    std::string json, error;
  } cases[] = {
      {"{}", "missing field `@type`"},
      {"[]", "missing field `@type`"},
      {R"({"@type":"sqlite"})", "unknown variant `sqlite`, " + kNames},
      {R"({"@type":5})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"@type":null})", "invalid type: null, expected variant identifier"},
      {R"("RocksDb")", "invalid type: string \"RocksDb\", expected internally tagged enum DataStore"},
      {"null", "invalid type: null, expected internally tagged enum DataStore"},
      {R"(["RocksDb","/p",1,2,3,4,5])", "invalid length 6, expected 5 elements in sequence"},
      {R"({"@type":"RocksDb","blobSize":null})", "invalid type: null, expected u64"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_error(c.json), c.error) << c.json;
  auto read = json::deserialize_object(kKind, Json::parse(R"({"path":"/x","@type":"RocksDb"})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get<DataStore>()->rocksDb.path, "/x");
}

TEST(DataStoreTest, WriterListsEveryKeyInByteOrderAndReadsBack) {
  DataStore store;
  store.rocksDb.path = "/srv/db";
  store.rocksDb.cacheSize = 8388608;
  auto text = data_store::to_json_text(store);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"@type":"RocksDb","blobSize":4096,"bufferSize":134217728,"cacheSize":8388608,"path":"/srv/db","poolWorkers":null})");
  EXPECT_EQ(read_text(*text), store);

  // One filled value per back end (only the chosen body is written).
  std::vector<DataStore> others(4);
  for (std::uint16_t v = 1; v < 5; ++v) others[v - 1].variant = v;
  others[0].sqlite = {"/t", std::nullopt, 9};
  others[1].foundationDb.clusterFile = "/etc/fdb.cluster";
  others[1].foundationDb.transactionTimeout = types::Duration::from_millis(2500);
  others[2].postgreSql.host = "pg";
  others[2].postgreSql.authSecret.variant = schema::SecretKeyOptional::kFile;
  others[2].postgreSql.authSecret.file.filePath = "/run/pw";
  others[3].mySql.readReplicas.push_back({3, schema::MySqlSettings{.host = "r"}});
  for (const auto& other : others) {
    auto t = data_store::to_json_text(other);
    ASSERT_TRUE(t);
    EXPECT_EQ(read_text(*t), other) << *t;
  }
}

TEST(DataStoreTest, SqliteWithOnlyItsTypeNeedsAPath) {
  const auto store = read_text(R"({"@type":"Sqlite"})");
  EXPECT_EQ(findings(store), (ValidationErrors{ValidationError::required(prop("path"))}));
}

TEST(DataStoreTest, RocksDbBoundsAreInclusive) {
  DataStore low;
  low.rocksDb = {"/p", 1024, 8388608, 1, 8388608};
  DataStore high;
  high.rocksDb = {" ", 1048576, 4294967296, 64, 17179869184};
  EXPECT_TRUE(findings(low).empty());
  EXPECT_TRUE(findings(high).empty());

  DataStore below;
  below.rocksDb = {"", 1023, 8388607, 0, 8388607};
  EXPECT_EQ(findings(below), (ValidationErrors{
                                 ValidationError::required(prop("path")),
                                 ValidationError::min_value(prop("blobSize"), 1024),
                                 ValidationError::min_value(prop("bufferSize"), 8388608),
                                 ValidationError::min_value(prop("poolWorkers"), 1),
                                 ValidationError::min_value(prop("cacheSize"), 8388608),
                             }));
  DataStore above;
  above.rocksDb = {"/p", 1048577, 4294967297, 65, 17179869185};
  EXPECT_EQ(findings(above), (ValidationErrors{
                                 ValidationError::max_value(prop("blobSize"), 1048576),
                                 ValidationError::max_value(prop("bufferSize"), 4294967296),
                                 ValidationError::max_value(prop("poolWorkers"), 64),
                                 ValidationError::max_value(prop("cacheSize"), 17179869184),
                             }));
  EXPECT_EQ(findings(above)[0].to_string(), "Property 'blobSize' exceeds maximum value of 1048576");
  EXPECT_EQ(findings(below)[2].to_string(), "Property 'bufferSize' is below minimum value of 8388608");
}

TEST(DataStoreTest, SqliteBounds) {
  DataStore store;
  store.variant = DataStore::kSqlite;
  store.sqlite = {"/p", 65, 0};
  EXPECT_EQ(findings(store), (ValidationErrors{ValidationError::max_value(prop("poolWorkers"), 64),
                                               ValidationError::min_value(prop("poolMaxConnections"), 1)}));
  store.sqlite = {"/p", 1, 8192};
  EXPECT_TRUE(findings(store).empty());
  store.sqlite.poolMaxConnections = 8193;
  EXPECT_EQ(findings(store), (ValidationErrors{ValidationError::max_value(prop("poolMaxConnections"), 8192)}));
}


// A member given twice is refused wherever its object stands, also inside
// the array form of a union body.
TEST(DataStoreTest, AMemberGivenTwiceInsideAnArrayFormBodyIsRefused) {
  const struct {
    std::string text, result;
  } cases[] = {
      {R"({"@type":"PostgreSql","readReplicas":{"0":{"host":"a","host":"b"}},"host":"h"})",
       "duplicate field `host`"},
      {R"(["PostgreSql",null,false,false,null,"fast",{"0":{"host":"a","host":"b"}},"h"])",
       "duplicate field `host`"},
      {R"(["PostgreSql",null,false,false,null,"fast",{"0":{"host":"a"}},"h"])", "(read)"},
  };
  for (const auto& c : cases) {
    platform::json::DuplicateKeys duplicates;
    auto parsed = platform::json::parse(c.text, duplicates);
    ASSERT_TRUE(parsed) << c.text;
    auto r = json::deserialize_object(kKind, *parsed, &duplicates);
    EXPECT_EQ(r ? std::string("(read)") : r.error().text(), c.result) << c.text;
  }
}

}  // namespace
}  // namespace v1::registry
