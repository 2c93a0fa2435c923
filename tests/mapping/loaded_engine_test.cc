#include "mapping/loaded_engine.h"

#include <functional>

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"

namespace mapping {
namespace {

using testing::EngineTexts;
using testing::fixture_engine;

std::string load_display(const EngineTexts& texts) {
  auto engine = texts.load();
  return engine ? "ok" : engine.error().to_string();
}

TEST(LoadedEngine, LoadsTheFixtureTexts) {
  auto engine = fixture_engine();
  ASSERT_TRUE(engine);
  EXPECT_TRUE(engine->source_schema().object("x:SpamLlm"));
  EXPECT_TRUE(engine->target_schema().object("x:Extra"));
  EXPECT_FALSE(engine->target_schema_oss().object("x:Extra"));
  EXPECT_EQ(engine->forward_rules().objects.size(), 3u);
  EXPECT_EQ(engine->catalogue().prompts().size(), kPromptCount);
  // x:Http has only "inherit" policies; x:Cache pins one property, x:Report all.
  EXPECT_EQ(engine->pinned_singletons(), (std::vector<std::string>{"x:Cache", "x:Report"}));
}

TEST(LoadedEngine, RefusesRulesThatDisagreeWithTheSchemas) {
  const std::pair<std::string, std::string> cases[] = {
      {"objects.\"x:Nope\" = \"x:Domain\"", "rule x:Nope: not a source object"},
      {"objects.\"x:Domain\" = \"x:B\"", "rule x:Domain: x:B is not a target object"},
      {"objects.\"x:Old\" = { to = \"x:Gone\", transform = \"ai_model_union\" }",
       "rule x:Old: x:Gone is not a target object"},
      {"properties.\"x:Nope\".a = \"b\"", "rule x:Nope: not a source schema"},
      {"properties.\"x:Domain\".oldName = \"nope\"", "rule x:Domain.oldName: x:Domain.nope is not a target property"},
      // The property exists in version 1, but in another schema.
      {"properties.\"x:Report\".legacy = \"alias\"", "rule x:Report.legacy: x:Report.alias is not a target property"},
      {"properties.\"x:Report\".legacy = { move = \"x:Cache.nope\" }",
       "rule x:Report.legacy: x:Cache.nope is not a target property"},
      {"properties.\"x:Report\".legacy = { move = \"x:Nope.a\" }",
       "rule x:Report.legacy: x:Nope.a is not a target property"},
      {"permission_grants = { legacyOnly = [\"authenticate\"] }", "rule legacyOnly: not a permission of its version"},
      {"permission_grants = { newOnly = [\"newOnly\"] }", "rule newOnly: not a permission of its version"},
      {"sign_in_grants = { permissions = [\"legacyOnly\"] }", "rule legacyOnly: not a permission of its version"},
      {"default_roles = { added_in_v016 = [\"newOnly\"] }", "rule newOnly: not a permission of its version"},
      {"enums.EventType.a = \"b\"", "rule EventType.a: b is not a target value"},
      {"enums.EventType.a = { to = [\"c\", \"zz\"] }", "rule EventType.a: zz is not a target value"},
      {"enums.Missing.a = \"c\"", "rule Missing.a: c is not a target value"},
  };
  for (const auto& [rule, expected] : cases) {
    EngineTexts texts;
    texts.rules = "version = 1\n" + rule + "\n";
    EXPECT_EQ(load_display(texts), "v016_to_v1.toml: " + expected) << rule;
  }
  // Convert, drop and transform rules are not looked up in the schemas.
  EngineTexts texts;
  texts.rules = "version = 1\nproperties.\"x:Domain\".nope = { drop = true }\n"
                "properties.\"x:Domain\".other = { convert = \"scalar_to_set\" }\nenums.EventType.zz = { drop = true }\n";
  EXPECT_EQ(load_display(texts), "ok");
}

TEST(LoadedEngine, ReturnsTheFirstFailureOfEachText) {
  const auto corrupt = [](std::vector<uint8_t> bytes) {
    bytes[bytes.size() - 8] ^= 1;  // the CRC-32 of the member
    return bytes;
  };
  EngineTexts base;
  struct Case {
    std::function<void(EngineTexts&)> change;
    Error::Kind kind;
    std::string display;
  };
  const Case cases[] = {
      {[&](EngineTexts& t) { t.v016 = corrupt(t.v016); }, Error::Kind::Io, "schema/v0.16.27.json.gz"},
      {[&](EngineTexts& t) { t.v1 = corrupt(t.v1); }, Error::Kind::Io, "schema/v1.json.gz"},
      {[&](EngineTexts& t) { t.v1_oss = corrupt(t.v1_oss); }, Error::Kind::Io, "schema/v1_oss.json.gz"},
      // Two faults: the earlier text is reported.
      {[&](EngineTexts& t) { t.v1 = testing::gzipped("[]"); t.v1_oss = corrupt(t.v1_oss); }, Error::Kind::Schema,
       "schema/v1.json.gz: invalid schema"},
      {[](EngineTexts& t) { t.rules = "version = 2"; }, Error::Kind::Rule, "v016_to_v1.toml: rule version: unsupported 2"},
      {[](EngineTexts& t) { t.rules = "version = "; }, Error::Kind::Toml, "v016_to_v1.toml: invalid TOML"},
      // The normalisation rules are compiled but not checked against the schemas.
      {[](EngineTexts& t) { t.normalisation = "version = 1\nobjects.\"x:Nope\" = \"x:B\""; }, Error::Kind::Rule, ""},
      {[](EngineTexts& t) { t.normalisation = "version = 3"; }, Error::Kind::Rule,
       "normalize_016x.toml: rule version: unsupported 3"},
      {[](EngineTexts& t) { t.catalogue = "version = 1"; }, Error::Kind::Toml, "prompts.toml"},
  };
  for (const auto& c : cases) {
    EngineTexts texts = base;
    c.change(texts);
    auto engine = texts.load();
    if (c.display.empty()) {
      EXPECT_TRUE(engine) << engine.error().to_string();
      continue;
    }
    ASSERT_FALSE(engine) << c.display;
    EXPECT_EQ(engine.error().kind(), c.kind) << engine.error().to_string();
    EXPECT_TRUE(engine.error().to_string().starts_with(c.display)) << engine.error().to_string();
  }
}

TEST(LoadedEngine, DerivesTheReverseRules) {
  auto engine = fixture_engine();
  ASSERT_TRUE(engine);
  const auto& r = engine->reverse_rules();

  // Objects: a two-way transform with a rename goes back under the new name;
  // without a rename under the same name; a drop gives nothing.
  EXPECT_EQ(r.objects.at("x:SpamAi"), (ObjectRule{"x:SpamLlm", Transform::spam_llm_to_ai}));
  EXPECT_EQ(r.objects.at("x:AiModel"), (ObjectRule{std::nullopt, Transform::ai_model_union}));
  EXPECT_EQ(r.objects.size(), 2u);

  EXPECT_EQ(r.variants.at("x:Union").at("B").kind, VariantRule::Kind::rename);
  EXPECT_EQ(r.variants.at("x:Union").at("B").to, "A");
  EXPECT_EQ(r.variants.at("x:Union").size(), 1u);

  // Properties: inverse conversions, the move back, the transform's written
  // properties; the one-way transform and the drop give nothing.
  const auto& cache = r.properties.at("x:Cache").at("capacity");
  EXPECT_EQ(cache.kind, PropertyRule::Kind::rename);
  EXPECT_EQ(cache.to, "size");
  EXPECT_EQ(cache.conversion, Conversion::unsigned_to_string);
  const auto& http = r.properties.at("x:Http");
  EXPECT_EQ(http.at("port").kind, PropertyRule::Kind::convert);
  EXPECT_EQ(http.at("port").conversion, Conversion::unsigned_to_string);
  EXPECT_EQ(http.at("clientIpSource").transform, Transform::client_ip_source);
  EXPECT_EQ(http.at("forwardedHops").transform, Transform::client_ip_source);
  EXPECT_FALSE(http.contains("useXForwarded"));
  EXPECT_EQ(http.size(), 3u);
  EXPECT_FALSE(r.properties.contains("x:Report"));
  const auto& moved = r.properties.at("x:Domain").at("alias");
  EXPECT_EQ(moved.kind, PropertyRule::Kind::move);
  EXPECT_EQ(moved.schema, "x:Report");
  EXPECT_EQ(moved.to, "legacy");
  EXPECT_EQ(r.properties.at("x:Domain").size(), 1u);

  // Enums: "c" comes from both "a" and "b" and goes back to the smaller; "both"
  // is still a 0.16 value, so only "d" goes back; "keep" needs nothing.
  const auto& events = r.enums.at("EventType");
  EXPECT_EQ(events.at("c").to, std::vector<std::string>{"a"});
  EXPECT_EQ(events.at("d").to, std::vector<std::string>{"both"});
  EXPECT_EQ(events.size(), 2u);

  EXPECT_EQ(r.expression_functions.at("key_incr"), (ExpressionFunction{"counter_incr", {}, std::nullopt}));
  EXPECT_EQ(r.expression_functions.size(), 1u);

  // Defaults follow the renamed property; "*" stays.
  EXPECT_EQ(r.defaults.at("x:Cache").properties.at("capacity"), DefaultPolicy::pin);
  EXPECT_EQ(r.defaults.at("x:Cache").properties.at("ttl"), DefaultPolicy::inherit);
  EXPECT_EQ(r.defaults.at("x:Report").all, DefaultPolicy::pin);

  // Tables of the forward text alone stay empty.
  EXPECT_TRUE(r.permission_grants.empty());
  EXPECT_TRUE(r.default_roles.added_in_v016.empty());
}

TEST(LoadedEngine, ReverseEnumRulesDoNotDependOnTextOrder) {
  for (const std::string rules : {"enums.EventType.b = \"c\"\nenums.EventType.a = \"c\"\n",
                                  "enums.EventType.a = \"c\"\nenums.EventType.b = \"c\"\n",
                                  "enums.EventType.b = { to = [\"d\", \"c\"] }\nenums.EventType.a = { to = [\"c\"] }\n"}) {
    EngineTexts texts;
    texts.rules = "version = 1\n" + rules;
    auto engine = texts.load();
    ASSERT_TRUE(engine) << engine.error().to_string();
    EXPECT_EQ((*engine)->reverse_rules().enums.at("EventType").at("c").to, std::vector<std::string>{"a"}) << rules;
  }
}

TEST(LoadedEngine, TwoWayTransforms) {
  for (const auto t : {Transform::ai_model_union, Transform::spam_llm_to_ai, Transform::azure_auth,
                       Transform::oidc_directory, Transform::client_ip_source, Transform::acme_description,
                       Transform::search_fields_filter, Transform::encryption_at_rest,
                       Transform::public_key_encryption}) {
    EXPECT_TRUE(is_two_way(t)) << transform_name(t);
  }
  for (const auto t : {Transform::dns_sig0, Transform::permissions, Transform::dmarc_envelope_from,
                       Transform::spam_tag, Transform::email_compression, Transform::oauth_client_scopes}) {
    EXPECT_FALSE(is_two_way(t)) << transform_name(t);
  }
}

TEST(LoadedEngine, MapsObjectNames) {
  auto engine = fixture_engine();
  ASSERT_TRUE(engine);
  const std::tuple<bool, std::string, std::string> cases[] = {
      {false, "SpamLlm", "x:SpamAi"}, {false, "x:SpamLlm", "x:SpamAi"}, {false, "Domain", "x:Domain"},
      {false, "", "x:"},              {false, "x:AiModel", "x:AiModel"}, {false, "x:Old", "x:Old"},
      {true, "SpamAi", "x:SpamLlm"},  {true, "x:SpamLlm", "x:SpamLlm"},
  };
  for (const auto& [reverse, name, expected] : cases) EXPECT_EQ(engine->map_object_name(reverse, name), expected) << name;
  EXPECT_TRUE(LoadedEngine::object_rule(engine->forward_rules(), "x:Old"));
  EXPECT_FALSE(LoadedEngine::object_rule(engine->forward_rules(), "Old"));
}

TEST(LoadedEngine, LoadingTwiceGivesEqualEngines) {
  auto a = fixture_engine();
  auto b = fixture_engine();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->forward_rules().objects, b->forward_rules().objects);
  EXPECT_EQ(a->reverse_rules().properties, b->reverse_rules().properties);
  EXPECT_EQ(a->pinned_singletons(), b->pinned_singletons());
}

}  // namespace
}  // namespace mapping
