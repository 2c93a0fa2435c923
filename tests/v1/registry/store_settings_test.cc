// The store settings beyond their case tables
// (tests/fixtures/registry/v1/{blob_store,in_memory_store,store_lookup}.toml,
// types/kafka_coordinator.toml): what a table cannot say about numbered
// store lists, whose numbers the stored form drops, the unique namespace of a
// store lookup, and a broker list with an empty entry, which JSON cannot give.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/in_memory_store.h"
#include "v1/registry/schema/kafka_coordinator.h"
#include "v1/registry/schema/lookup_store.h"

namespace v1::registry {
namespace {

Object read_store_settings(ObjectType kind, const std::string& text) {
  auto json = platform::json::parse(text);
  EXPECT_TRUE(json) << text;
  auto object = json::deserialize_object(kind, json ? *json : platform::json::Json());
  EXPECT_TRUE(object) << text << ": " << (object ? "" : object.error().text());
  return object ? std::move(*object) : *Object::make(kind);
}

// A sharded list is stored in the order of its numbers and without them:
// sparse numbers store as the dense numbers of the same order, and the
// stored value reads back with the dense ones.
TEST(ShardedStoresTest, NumbersOrderTheStoresAndAreNotStored) {
  const auto blob = [](const char* path) {
    return std::string(R"({"@type": "FileSystem", "path": ")") + path + "\"}";
  };
  const auto redis = [](const char* url) { return std::string(R"({"@type": "Redis", "url": ")") + url + "\"}"; };
  const struct {
    ObjectType kind;
    std::string sparse, dense;
  } cases[] = {
      {ObjectType(schema::BlobStore::kKind),
       R"({"@type": "Sharded", "stores": {"9": )" + blob("/b") + R"(, "5": )" + blob("/a") + "}}",
       R"({"@type": "Sharded", "stores": {"0": )" + blob("/a") + R"(, "1": )" + blob("/b") + "}}"},
      // Numbers in numeric order, not in the text order of the keys.
      {ObjectType(schema::BlobStore::kKind),
       R"({"@type": "Sharded", "stores": {"2": )" + blob("/b") + R"(, "10": )" + blob("/c") + R"(, "1": )" +
           blob("/a") + "}}",
       R"({"@type": "Sharded", "stores": {"0": )" + blob("/a") + R"(, "1": )" + blob("/b") + R"(, "2": )" +
           blob("/c") + "}}"},
      {ObjectType(schema::InMemoryStore::kKind),
       R"({"@type": "Sharded", "stores": {"5": )" + redis("a") + R"(, "2": )" + redis("b") + "}}",
       R"({"@type": "Sharded", "stores": {"0": )" + redis("b") + R"(, "1": )" + redis("a") + "}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sparse);
    const Object sparse = read_store_settings(c.kind, c.sparse);
    const Object dense = read_store_settings(c.kind, c.dense);
    EXPECT_NE(sparse, dense);
    const auto stored = sparse.encode();
    EXPECT_EQ(stored, dense.encode());
    auto back = pickle::decode_object(c.kind, stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, dense);
    EXPECT_EQ(back->serialize(), dense.serialize());
  }
}

TEST(StoreLookupKeysTest, TheNamespaceIsTheOnlyKeyAndIsUnique) {
  const Object object = read_store_settings(ObjectType(schema::StoreLookup::kKind),
                             R"({"namespace": "users", "store": {"@type": "Sqlite", "path": "/db"}})");
  IndexKeySet keys;
  object.index_keys(keys);
  IndexKeySet expected;
  expected.insert(IndexEntry::primary_key(Property::parse("namespace").value(), IndexValue::text("users")));
  EXPECT_EQ(keys, expected);
}

// Each empty broker is reported on its own, before the count of the list.
TEST(KafkaCoordinatorTest, AnEmptyBrokerIsReportedForEachEntry) {
  // Two brokers, "" and "a"; group "g"; both time-outs 5 s.
  const auto bytes = support::hex("36 00 0D 05 00 05 01 03 61 03 67 22 4E 22 4E");
  const auto& type = *desc::find_type("KafkaCoordinator");
  schema::KafkaCoordinator kafka;
  pickle::Reader reader(bytes, 0);
  ASSERT_TRUE(engine::decode(type, &kafka, reader, engine::DecodeContext{0}));
  EXPECT_EQ(kafka.hosts, (std::vector<std::string>{"", "a"}));
  ValidationErrors errors;
  engine::validate(type, &kafka, errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].to_string(), "Property 'hosts' is required");
}

}  // namespace
}  // namespace v1::registry
