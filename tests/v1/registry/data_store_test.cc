// The DataStore kind beyond its case table
// (tests/fixtures/registry/v1/data_store.toml): the kind's number and flags,
// and the definition text: the reader's errors with their positions, the
// writer and its round trip.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/data_store_text.h"
#include "v1/registry/object.h"

namespace v1::registry {
namespace {

using schema::DataStore;

const ObjectType kKindDataStore = ObjectType(DataStore::kKind);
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

TEST(DataStoreTest, KindNumberAndFlags) {
  EXPECT_EQ(kKindDataStore.id(), 28);
  EXPECT_EQ(kKindDataStore.flags(), 0x0011);
  EXPECT_EQ(desc::find_type("DataStoreType")->enumeration->values.size(), 5u);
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

// Optional durations are written as whole milliseconds, the part below a
// millisecond dropped, or as null when not set; never left out.
TEST(DataStoreTest, WriterGivesOptionalDurationsInMillisecondsOrNull) {
  const auto text_of = [](const DataStore& store) {
    auto t = data_store::to_json_text(store);
    EXPECT_TRUE(t);
    return t ? *t : std::string();
  };
  DataStore fdb;
  fdb.variant = DataStore::kFoundationDb;
  fdb.foundationDb.transactionRetryDelay = types::Duration::from_millis(250);
  const auto fdb_text = text_of(fdb);
  EXPECT_NE(fdb_text.find(R"("transactionRetryDelay":250,)"), std::string::npos) << fdb_text;
  EXPECT_NE(fdb_text.find(R"("transactionTimeout":null})"), std::string::npos) << fdb_text;

  const struct {
    types::Duration timeout;
    const char* entry;
  } cases[] = {
      {types::Duration{15, 0}, R"("connectTimeout":15000,)"},
      {types::Duration{1, 500000000}, R"("connectTimeout":1500,)"},
      {types::Duration{0, 999999}, R"("connectTimeout":0,)"},
  };
  for (const auto& c : cases) {
    DataStore pg;
    pg.variant = DataStore::kPostgreSql;
    pg.postgreSql.connectTimeout = c.timeout;
    const auto text = text_of(pg);
    EXPECT_NE(text.find(c.entry), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace v1::registry
