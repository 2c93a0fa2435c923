#include "mapping/object_id.h"

#include <limits>

#include <gtest/gtest.h>

namespace mapping {
namespace {

TEST(ObjectId, Display) {
  const std::pair<ObjectRef, std::string> cases[] = {
      {{ObjectId::singleton(), "x:Email"}, "x:Email"},
      {{ObjectId::numeric(0), "x:Domain"}, "x:Domain/a"},
      {{ObjectId::numeric(31), "x:Domain"}, "x:Domain/3"},
      {{ObjectId::numeric(32), "x:Domain"}, "x:Domain/ba"},
      {{ObjectId::numeric(std::numeric_limits<uint64_t>::max()), "x:D"}, "x:D/p333333333333"},
      {{ObjectId::named("admin"), "x:Role"}, "x:Role/#admin"},
      {{ObjectId::keyed("k=1"), "x:Setting"}, "x:Setting/=k=1"},
  };
  for (const auto& [object, text] : cases) EXPECT_EQ(display(object), text);
}

TEST(ObjectId, OrderByFormThenContent) {
  EXPECT_LT(ObjectId::singleton(), ObjectId::numeric(0));
  EXPECT_LT(ObjectId::numeric(std::numeric_limits<uint64_t>::max()), ObjectId::named(""));
  EXPECT_LT(ObjectId::named("z"), ObjectId::keyed("a"));
  EXPECT_LT(ObjectId::numeric(2), ObjectId::numeric(10));
  EXPECT_EQ(ObjectId::named("a"), ObjectId::named("a"));
  EXPECT_NE(ObjectId::named("a"), ObjectId::keyed("a"));
}

TEST(ObjectId, ParsesReferences) {
  const std::pair<std::string, std::optional<ObjectId>> cases[] = {
      {"#main", ObjectId::named("main")},
      {"#", std::nullopt},
      {"a", ObjectId::numeric(0)},
      {"ba", ObjectId::numeric(32)},
      {"3", ObjectId::numeric(31)},
      {"p333333333333", ObjectId::numeric(std::numeric_limits<uint64_t>::max())},
      {"q333333333333", std::nullopt},    // 65 bits
      {"aaaaaaaaaaaaab", std::nullopt},   // 14 characters
      {"", std::nullopt},
      {"B", std::nullopt},
      {"ab-c", std::nullopt},
      {"8", std::nullopt},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(parse_reference(text), id) << text;
}

TEST(ObjectId, SchemaNameAddsThePrefixOnce) {
  EXPECT_EQ(schema_name("Domain", ObjectId::numeric(3)), (ObjectRef{ObjectId::numeric(3), "x:Domain"}));
  EXPECT_EQ(schema_name("x:Domain", ObjectId::singleton()).kind, "x:Domain");
  EXPECT_EQ(schema_name("", ObjectId::singleton()).kind, "x:");
}

}  // namespace
}  // namespace mapping
