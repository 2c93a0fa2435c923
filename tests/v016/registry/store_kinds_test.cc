// The blob, in-memory and look-up store kinds: what their case tables
// (tests/fixtures/registry/v016/blob_store.toml, in_memory_store.toml,
// store_lookup.toml) cannot say: the order of a generic value's entries,
// writing that drops the store numbers, and index keys.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/index_key.h"

namespace v016::registry {
namespace {

using namespace testing;

// The texts of the keys of the entry `name` of an object's generic value,
// in the order the value holds them.
std::vector<std::string> entry_keys(Object o, std::string_view name) {
  const JsonValue v = std::move(o).to_value();
  std::vector<std::string> keys;
  for (const auto& [key, value] : *v.as_object()) {
    if (key.text() != name) continue;
    for (const auto& [k, unused] : *value.as_object()) keys.emplace_back(k.text());
  }
  return keys;
}

TEST(StoreKindsTest, ShardNumbersOrderTheGenericValueAndAreNotStored) {
  struct Case {
    const char* kind;
    const char* json;
    const char* numbered_json;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"BlobStore",
       R"({"@type": "Sharded", "stores": {"8": {"@type": "FileSystem", "path": "/b", "depth": 2},
                                          "3": {"@type": "FileSystem", "path": "/a", "depth": 1}}})",
       R"({"@type": "Sharded", "stores": {"0": {"@type": "FileSystem", "path": "/a", "depth": 1},
                                          "1": {"@type": "FileSystem", "path": "/b", "depth": 2}}})",
       {"3", "8"}},
      {"InMemoryStore",
       R"({"@type": "Sharded", "stores": {"10": {"@type": "Redis", "url": "b"}, "3": {"@type": "Redis", "url": "a"}}})",
       R"({"@type": "Sharded", "stores": {"0": {"@type": "Redis", "url": "a"}, "1": {"@type": "Redis", "url": "b"}}})",
       {"3", "10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const Object o = read(c.kind, c.json);
    EXPECT_EQ(entry_keys(o, "stores"), c.keys);
    const Object numbered = read(c.kind, c.numbered_json);
    const auto bytes = o.encode();
    EXPECT_EQ(bytes, numbered.encode());
    auto back = pickle::decode_object(*ObjectType::parse(c.kind), bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, numbered);
    EXPECT_EQ(entry_keys(*back, "stores"), (std::vector<std::string>{"0", "1"}));
  }
}

TEST(StoreKindsTest, TypeIsTheLastEntryOfAStore) {
  const Object o = read("StoreLookup", R"({"namespace": "n", "store": {"@type": "Redis", "url": "r"}})");
  EXPECT_EQ(entry_keys(o, "store"), (std::vector<std::string>{"url", "timeout", "poolMaxConnections",
                                                              "poolTimeoutCreate", "poolTimeoutWait",
                                                              "poolTimeoutRecycle", "@type"}));
}

TEST(StoreKindsTest, IndexKeys) {
  IndexKeys keys;
  read("StoreLookup", R"({"namespace": "geo", "store": {"@type": "Sqlite", "path": "/db"}})").index_keys(keys);
  EXPECT_EQ(keys, (IndexKeys{IndexKey::unique(Property(414), IndexValue::text("geo"), {}, true)}));
  for (const char* kind : {"BlobStore", "Cache", "Calendar", "CalendarAlarm", "CalendarScheduling",
                           "InMemoryStore", "Search", "SearchStore"}) {
    keys.clear();
    Object::make(*ObjectType::parse(kind))->index_keys(keys);
    EXPECT_TRUE(keys.empty()) << kind;
  }
}

}  // namespace
}  // namespace v016::registry
