#include "mapping/references.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"

namespace mapping {
namespace {

using platform::json::Json;

CompiledSchema schema() {
  auto parsed = parse_compiled_schema("references.json", testing::gzipped(testing::fixture_text("references.json")));
  EXPECT_TRUE(parsed) << parsed.error().to_string();
  return parsed ? *parsed : CompiledSchema{};
}

ConvertedObject object(std::string kind, ObjectId id, Json value) {
  return ConvertedObject{id, kind, id, kind, std::move(value)};
}
ConvertedObject object(std::string kind, uint64_t id, Json value = Json::object()) {
  return object(std::move(kind), ObjectId::numeric(id), std::move(value));
}

std::vector<std::string> order_of(const Outcome& outcome) {
  std::vector<std::string> out;
  for (const auto& o : outcome.objects) out.push_back(display(ObjectRef{o.target_id, o.target_kind}));
  return out;
}

std::vector<std::string> texts_of_references(const Outcome& outcome) {
  std::vector<std::string> out;
  for (const auto& issue : outcome.issues) out.push_back(issue_text(issue));
  return out;
}

TEST(References, OrderWithoutReferencesByRankKindAndId) {
  const auto outcome = order_for_writing(
      schema(), {object("x:Zed", 0), object("x:Account", 2), object("x:Aaa", 9), object("x:Role", 1),
                 object("x:Domain", 5), object("x:Domain", 3), object("x:Tenant", ObjectId::named("t"), Json::object()),
                 object("x:Tenant", 7), object("x:Account", ObjectId::singleton(), Json::object())});
  EXPECT_EQ(order_of(outcome), (std::vector<std::string>{"x:Tenant/h", "x:Tenant/#t", "x:Domain/d", "x:Domain/f",
                                                         "x:Role/b", "x:Account", "x:Account/c", "x:Aaa/j",
                                                         "x:Zed/a"}));
  EXPECT_TRUE(outcome.issues.empty() && outcome.deferred.empty());
  EXPECT_TRUE(order_for_writing(schema(), {}).objects.empty());
}

TEST(References, ReferencedObjectsComeFirst) {
  // The domain refers to an account through a view of x:Account, so the
  // account comes first despite its rank; unusable references give no edge.
  const auto outcome = order_for_writing(
      schema(), {object("x:Domain", 1, Json{{"owner", "c"}}),
                 object("x:Account", 2, Json{{"domainId", "z"}}),  // no such domain converted
                 object("x:Account", 3, Json{{"domainId", "aaaaaaaaaaaaab"}}),
                 object("x:Account", 4, Json{{"domainId", "B"}})});
  EXPECT_EQ(order_of(outcome), (std::vector<std::string>{"x:Account/c", "x:Domain/b", "x:Account/d", "x:Account/e"}));
  EXPECT_TRUE(outcome.deferred.empty());
}

TEST(References, SelfReferenceIsNoCycle) {
  const auto outcome = order_for_writing(schema(), {object("x:Role", 1, Json{{"roleIds", Json{{"b", true}}}})});
  EXPECT_TRUE(outcome.deferred.empty() && outcome.issues.empty());
  EXPECT_EQ(outcome.objects[0].value, (Json{{"roleIds", Json{{"b", true}}}}));
}

TEST(References, RolesIncludingEachOther) {
  const Json full_b = {{"roleIds", Json{{"c", true}, {"d", true}, {"e", true}}}};
  const auto outcome = order_for_writing(
      schema(), {object("x:Role", 2, Json{{"roleIds", Json{{"b", true}}}}), object("x:Role", 1, full_b),
                 object("x:Role", 3), object("x:Role", 4, Json{{"roleIds", Json{{"e", true}}}})});
  // Role b (the lesser key of the cycle b, c) is written first with only the
  // roles written before it (d, and e, which only refers to itself).
  EXPECT_EQ(order_of(outcome), (std::vector<std::string>{"x:Role/d", "x:Role/e", "x:Role/b", "x:Role/c"}));
  EXPECT_EQ(outcome.objects[2].value, (Json{{"roleIds", Json{{"d", true}, {"e", true}}}}));
  ASSERT_EQ(outcome.deferred.size(), 1u);
  EXPECT_EQ(outcome.deferred[0], (DeferredUpdate{ObjectId::numeric(1), "x:Role", ObjectId::numeric(1), "x:Role",
                                                 full_b}));
  EXPECT_EQ(texts_of_references(outcome), std::vector<std::string>{
                                   "info: x:Role/b roleIds: written without this reference first, then updated "
                                   "(Outcome::deferred)"});
}

TEST(References, FirstWriteValues) {
  // Nullable: null. A union with a variant without properties: that variant.
  // A map keyed by id keeps the keys of objects written before.
  const auto outcome = order_for_writing(
      schema(),
      {object("x:Pair", 1, Json{{"peer", "c"}}), object("x:Pair", 2, Json{{"weights", Json{{"b", 1}, {"x", 2}}}}),
       object("x:Account", 5, Json{{"roles", Json{{"@type", "Custom"}, {"roleIds", Json{{"h", true}}}}}}),
       object("x:Group", 7, Json{{"owner", "f"}})});
  EXPECT_EQ(order_of(outcome), (std::vector<std::string>{"x:Account/f", "x:Group/h", "x:Pair/b", "x:Pair/c"}));
  EXPECT_EQ(outcome.objects[0].value, (Json{{"roles", Json{{"@type", "User"}}}}));
  EXPECT_EQ(outcome.objects[2].value, (Json{{"peer", nullptr}}));
  ASSERT_EQ(outcome.deferred.size(), 2u);
  EXPECT_EQ(outcome.deferred[0].update, (Json{{"roles", Json{{"@type", "Custom"}, {"roleIds", Json{{"h", true}}}}}}));
  EXPECT_EQ(outcome.deferred[1].update, (Json{{"peer", "c"}}));

  // Split through the map: the key of the later object goes, others stay.
  const auto map_cycle = order_for_writing(
      schema(), {object("x:Pair", 1, Json{{"weights", Json{{"c", 1}, {"zz", 2}}}}),
                 object("x:Pair", 2, Json{{"weights", Json{{"b", 3}}}})});
  EXPECT_EQ(map_cycle.objects[0].value, (Json{{"weights", Json{{"zz", 2}}}}));
  EXPECT_EQ(map_cycle.deferred[0].update, (Json{{"weights", Json{{"c", 1}, {"zz", 2}}}}));
}

TEST(References, CycleThatCannotBeSplit) {
  const auto outcome = order_for_writing(
      schema(), {object("x:Zed", 1, Json{{"group", "c"}}), object("x:Group", 2, Json{{"zed", "b"}})});
  EXPECT_EQ(order_of(outcome), (std::vector<std::string>{"x:Group/c", "x:Zed/b"}));
  EXPECT_EQ(outcome.objects[0].value, (Json{{"zed", "b"}}));
  EXPECT_TRUE(outcome.deferred.empty());
  EXPECT_EQ(texts_of_references(outcome),
            std::vector<std::string>{"error: x:Group/c zed: part of a reference cycle that cannot be split"});
}

}  // namespace
}  // namespace mapping
