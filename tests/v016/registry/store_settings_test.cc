// Store settings of the DataStore kind beyond its case table
// (tests/fixtures/registry/v016/data_store.toml): the order of read
// replicas by number.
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

}  // namespace
}  // namespace v016::registry
