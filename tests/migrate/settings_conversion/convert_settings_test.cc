#include "migrate/settings_conversion/convert_settings.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "migrate/mapping_engine.h"

namespace {

using platform::json::Json;

// 2024-01-01T00:00:00Z.
constexpr int64_t kConvertNow = 1704067200;

migrate::settings_conversion::SettingsContext fixture_context(bool ask_global_questions = false) {
  static const std::shared_ptr<mapping::LoadedEngine> engine = mapping::testing::fixture_engine("convert");
  mapping::ConvertOptions options;
  options.skip_global_questions = !ask_global_questions;
  options.skip_singleton_completion = true;
  options.skip_normalisation = true;
  return migrate::settings_conversion::SettingsContext::new_forward(engine, {}, options);
}

TEST(ConvertSettings, ConvertsTheSelectedObjectsAndReportsAboutTheirSourceKeys) {
  const std::vector<model::RegistryObject> objects = {
      {"Domain", 7, {{"name", "example.org"}, {"oldName", "old.example.org"}}},
      {"AllowedIp", 3, {{"expiresAt", "2023-06-01T00:00:00Z"}}},
      {"Tenant", 2, {{"name", "acme"}}},
  };
  auto result = migrate::settings_conversion::convert_settings(fixture_context(), objects, model::Category::ALL, kConvertNow);
  ASSERT_TRUE(result) << result.error().to_string();
  ASSERT_EQ(result->objects.size(), 2u);
  const auto& domain = result->objects[1].target_key.kind == "x:Domain" ? result->objects[1] : result->objects[0];
  EXPECT_EQ(domain.source_key, (model::RegistryRef{"Domain", 7}));
  EXPECT_EQ(domain.target_key, (model::RegistryRef{"x:Domain", 7}));
  EXPECT_EQ(domain.value, (Json{{"name", "example.org"}}));
  // The expired object is not converted: a key that is not written.
  EXPECT_EQ(result->dropped, (std::vector<model::RegistryRef>{{"AllowedIp", 3}}));
  ASSERT_EQ(result->report.size(), 2u);
  EXPECT_EQ(result->report[0].message,
            "warning: x:Domain/h oldName: dropped (no equivalent in the target version), was \"old.example.org\"");
  EXPECT_EQ(result->report[0].object, model::ReportObject::named("Domain", 7));
  EXPECT_EQ(result->report[0].category, model::ReportCategory::Dropped);
  EXPECT_EQ(result->report[0].severity, model::Severity::Warning);
  EXPECT_EQ(result->report[1].message,
            "expired at 2023-06-01T00:00:00Z; Tarnwick deletes expired AllowedIp objects when it starts");
  EXPECT_EQ(result->report[1].category, model::ReportCategory::Dropped);
  EXPECT_EQ(result->report[1].severity, model::Severity::Info);

  // Objects of categories that are not selected produce nothing at all.
  auto settings_only = migrate::settings_conversion::convert_settings(fixture_context(), objects, model::Category(model::Category::Settings).bit(),
                                                 kConvertNow);
  ASSERT_TRUE(settings_only);
  EXPECT_TRUE(settings_only->objects.empty());
  EXPECT_EQ(settings_only->dropped.size(), 1u);
}

TEST(ConvertSettings, AReferenceCycleGivesTheFullValueAsADeferredObject) {
  const std::vector<model::RegistryObject> objects = {
      {"Role", 2, {{"name", "r2"}, {"roleIds", {{"b", true}}}}},
      {"Role", 1, {{"name", "r1"}, {"roleIds", {{"c", true}}}}},
  };
  auto result = migrate::settings_conversion::convert_settings(fixture_context(), objects, model::Category::ALL, kConvertNow);
  ASSERT_TRUE(result) << result.error().to_string();
  ASSERT_EQ(result->objects.size(), 2u);
  EXPECT_EQ(result->objects[0].target_key, (model::RegistryRef{"x:Role", 1}));
  EXPECT_EQ(result->objects[0].value, (Json{{"name", "r1"}, {"roleIds", Json::object()}}));
  ASSERT_EQ(result->deferred.size(), 1u);
  EXPECT_EQ(result->deferred[0].kind, "x:Role");
  EXPECT_EQ(result->deferred[0].id, 1u);
  EXPECT_EQ(result->deferred[0].body, (Json{{"name", "r1"}, {"roleIds", {{"c", true}}}}));
}

TEST(ConvertSettings, OpenQuestionsMakeTheConversionIncomplete) {
  auto result = migrate::settings_conversion::convert_settings(fixture_context(true), {{"Domain", 1, {{"name", "a.example"}}}},
                                          model::Category::ALL, kConvertNow);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().to_string().starts_with("settings conversion is incomplete; run prepare:\n  categories"))
      << result.error().to_string();
}

// The built-in rules: an account that encrypts with its own public key and
// that key name each other. The account comes first without the key (the
// variant without properties) and its complete value follows as deferred.
TEST(ConvertSettings, AnAccountAndItsPublicKeyAreSplitByTheBuiltInRules) {
  auto engine = migrate::load_builtin_mapping_engine();
  ASSERT_TRUE(engine);
  mapping::Answers answers;
  answers.global[mapping::PromptId::changed_defaults] = {{"policy", Json("recommended")}, {"overrides", Json::object()}};
  answers.global[mapping::PromptId::encryption_at_rest] = {{"header_protection", Json("none")}};
  mapping::ConvertOptions options;
  options.skip_global_questions = true;
  options.skip_singleton_completion = true;
  const auto context = migrate::settings_conversion::SettingsContext::new_forward(*engine, answers, options);
  const std::vector<model::RegistryObject> objects = {
      {"PublicKey", 2, {{"accountId", "b"}, {"key", "k"}, {"description", "mail"}, {"createdAt", "2024-01-01T00:00:00Z"}}},
      {"Account", 1, {{"@type", "User"}, {"name", "ann"}, {"domainId", "d"},
                      {"encryptionAtRest", {{"@type", "Aes256"}, {"publicKey", "c"}}}}},
      {"Domain", 3, {{"name", "example.org"}}},
  };
  auto result = migrate::settings_conversion::convert_settings(context, objects, model::Category::ALL, kConvertNow);
  ASSERT_TRUE(result) << result.error().to_string();
  std::vector<model::RegistryRef> order;
  for (const auto& object : result->objects)
    if (object.target_key.kind != "x:SpamPyzor") order.push_back(object.target_key);
  EXPECT_EQ(order, (std::vector<model::RegistryRef>{{"x:Domain", 3}, {"x:Account", 1}, {"x:PublicKey", 2}}));
  const auto account = std::find_if(result->objects.begin(), result->objects.end(),
                                    [](const auto& o) { return o.target_key.kind == "x:Account"; });
  ASSERT_NE(account, result->objects.end());
  EXPECT_EQ(account->value.at("encryptionAtRest"), (Json{{"@type", "Disabled"}}));
  ASSERT_EQ(result->deferred.size(), 1u);
  EXPECT_EQ(result->deferred[0].kind, "x:Account");
  EXPECT_EQ(result->deferred[0].id, 1u);
  EXPECT_EQ(result->deferred[0].body.at("encryptionAtRest"),
            (Json{{"@type", "Enabled"}, {"headerProtection", "none"}, {"publicKey", "c"}}));
}

}  // namespace
