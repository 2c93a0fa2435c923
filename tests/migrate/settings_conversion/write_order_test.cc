#include "migrate/settings_conversion/write_order.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"

namespace {

using platform::json::Json;

migrate::settings_conversion::SettingsContext write_order_context() {
  static const std::shared_ptr<mapping::LoadedEngine> engine = mapping::testing::fixture_engine("convert");
  return migrate::settings_conversion::SettingsContext::new_forward(engine, {}, {});
}

TEST(WriteOrder, ACycleIsSplitAndRepeatedKeysComeLast) {
  const auto context = write_order_context();
  const std::vector<model::RegistryObject> objects = {
      {"x:Role", 2, {{"name", "r2"}, {"roleIds", {{"b", true}}}}},
      {"x:Role", 1, {{"name", "r1"}, {"roleIds", {{"c", true}}}}},
      {"x:Role", 2, {{"name", "again"}}},
  };
  const auto plan = migrate::settings_conversion::plan_deferred_updates(context, objects);
  EXPECT_EQ(plan.order, (std::vector<model::RegistryRef>{{"x:Role", 1}, {"x:Role", 2}, {"x:Role", 2}}));
  ASSERT_EQ(plan.deferred.size(), 1u);
  EXPECT_EQ(plan.deferred[0].first, (model::RegistryRef{"x:Role", 1}));
  EXPECT_EQ(plan.deferred[0].second, (Json{{"roleIds", {{"c", true}}}}));
}

TEST(WriteOrder, ReadyTypesReferToNoneOfTheSet) {
  const auto context = write_order_context();
  ASSERT_TRUE(context.type_references.contains("Domain"));
  EXPECT_TRUE(context.type_references.at("Domain").contains("Tenant"));
  auto ready = [&](std::vector<std::string> kinds) {
    std::vector<model::RegistryObject> objects;
    for (auto& k : kinds) objects.push_back({k, 1, Json::object()});
    auto set = migrate::settings_conversion::ready_types(context, objects);
    return std::set<std::string>(set.begin(), set.end());
  };
  EXPECT_EQ(ready({"x:Domain", "Tenant"}), (std::set<std::string>{"Tenant"}));
  // A kind that refers to itself is never ready while it is in the set; an
  // unknown kind never is.
  EXPECT_EQ(ready({"x:Role", "x:Nope"}), (std::set<std::string>{}));
  EXPECT_EQ(ready({"x:Domain"}), (std::set<std::string>{"x:Domain"}));
}

}  // namespace
