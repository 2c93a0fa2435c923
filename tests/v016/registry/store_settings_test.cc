// Store settings of the DataStore kind beyond its case table
// (tests/fixtures/registry/v016/data_store.toml): the order of read
// replicas and a record of the first revision.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::DataStore;

const char* kStore = "DataStore";

TEST(StoreSettingsTest, ReplicasOrderedByKey) {
  auto o = read(kStore, R"({"@type": "MySql", "host": "h", "readReplicas": {"10": {"host": "b"}, "2": {"host": "a"}}})");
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

TEST(StoreSettingsTest, FirstRevisionRocksDbKeepsTheDefaultCacheSize) {
  auto rocks = read(kStore, R"({"@type": "RocksDb", "path": "/var/lib/store"})");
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
