// The store settings kinds beyond their case tables
// (tests/fixtures/registry/v1/{blob_store,in_memory_store,store_lookup}.toml):
// what a table cannot say about numbered store lists, whose numbers the
// stored form drops, and the unique namespace of a store lookup.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/registry/schema/in_memory_store.h"
#include "v1/registry/schema/lookup_store.h"

namespace v1::registry {
namespace {

Object read(ObjectType kind, const std::string& text) {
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
    const Object sparse = read(c.kind, c.sparse);
    const Object dense = read(c.kind, c.dense);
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
  const Object object = read(ObjectType(schema::StoreLookup::kKind),
                             R"({"namespace": "users", "store": {"@type": "Sqlite", "path": "/db"}})");
  IndexKeySet keys;
  object.index_keys(keys);
  IndexKeySet expected;
  expected.insert(IndexEntry::primary_key(Property::parse("namespace").value(), IndexValue::text("users")));
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace v1::registry
