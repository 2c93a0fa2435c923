#include "migrate/orchestrator/verify/settings_rules.h"

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "migrate/orchestrator/fakes.h"
#include "migrate/orchestrator/verify/verify_fakes.h"
#include "migrate/settings_conversion/settings_context.h"
#include "platform/json/json.h"

namespace {

using namespace migrate::orchestrator::verify;
using platform::json::Json;
using test_support::VerifyFakeSource;

std::shared_ptr<const mapping::Engine> rules_engine(bool ask_global_questions = false, bool reverse = false) {
  static const std::shared_ptr<mapping::LoadedEngine> engine = mapping::testing::fixture_engine("convert");
  mapping::ConvertOptions options;
  options.skip_global_questions = !ask_global_questions;
  options.skip_singleton_completion = true;
  options.skip_normalisation = true;
  auto context = migrate::settings_conversion::SettingsContext::new_forward(engine, {}, options);
  context.reverse = reverse;
  return std::make_shared<migrate::settings_conversion::SettingsEngine>(std::move(context));
}

std::vector<ObjectKey> keys_of(const std::vector<KeyedValue>& values) {
  std::vector<ObjectKey> out;
  for (const auto& v : values) out.push_back(v.key);
  return out;
}

// The rules are the settings copy's conversion: converted objects under
// their target keys, then the complete values of objects first written
// without some references; expired objects are dropped under their source
// keys.
TEST(SettingsRules, ConvertAsTheSettingsCopyConverts) {
  auto rules = settings_rules_of(rules_engine());
  ASSERT_TRUE(rules);
  const std::vector<model::RegistryObject> objects = {
      {"Role", 2, {{"name", "r2"}, {"roleIds", {{"b", true}}}}},
      {"Role", 1, {{"name", "r1"}, {"roleIds", {{"c", true}}}}},
      {"AllowedIp", 3, {{"expiresAt", "2023-06-01T00:00:00Z"}}},
  };
  auto converted = rules->convert(objects, model::Category::ALL);
  ASSERT_TRUE(converted) << converted.error();
  EXPECT_EQ(keys_of(converted->converted),
            (std::vector<ObjectKey>{{"x:Role", 1}, {"x:Role", 2}, {"x:Role", 1}}));
  // The complete value comes last, so it is the one compared.
  EXPECT_EQ(converted->converted.back().value, (Json{{"name", "r1"}, {"roleIds", {{"c", true}}}}));
  EXPECT_EQ(converted->dropped, (std::vector<ObjectKey>{{"AllowedIp", 3}}));
  EXPECT_TRUE(converted->fallback_forms.empty());
  EXPECT_EQ(rules->target_object_name("Domain"), "x:Domain");
  EXPECT_EQ(rules->target_object_name("x:Domain"), "x:Domain");
}

TEST(SettingsRules, AConversionWithOpenQuestionsFailsWithItsText) {
  auto rules = settings_rules_of(rules_engine(true));
  ASSERT_TRUE(rules);
  auto converted = rules->convert({{"Domain", 1, {{"name", "a.example"}}}}, model::Category::ALL);
  ASSERT_FALSE(converted);
  EXPECT_TRUE(converted.error().starts_with("settings conversion is incomplete; run prepare:\n  categories"))
      << converted.error();
}

// Without a forward settings context there are no rules, and the
// verification says so rather than compare anything.
TEST(SettingsRules, NoneWithoutAForwardSettingsContext) {
  EXPECT_FALSE(settings_rules_of(nullptr));
  struct BareEngine final : mapping::Engine {};
  EXPECT_FALSE(settings_rules_of(std::make_shared<BareEngine>()));
  EXPECT_FALSE(settings_rules_of(rules_engine(false, true)));
}

// Through the verification: a target holding the converted objects matches;
// one holding the source's unconverted object under the source name, or a
// changed value, does not.
TEST(SettingsRules, TheVerificationComparesWithTheConvertedObjects) {
  auto built = settings_rules_of(rules_engine());
  ASSERT_TRUE(built);
  SettingsRules rules = *built;
  // The fixture schema is not the version 1 registry: compare values as they are.
  rules.canonicalize = [](const ObjectKey&, const Json& value) -> std::expected<Json, std::string> { return value; };
  struct Case {
    std::vector<model::RegistryObject> target;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {{{"x:Domain", 7, {{"name", "example.org"}}}}, {}},
      {{{"x:Domain", 7, {{"name", "other.org"}}}}, {"the target object differs from the converted source object"}},
      {{{"Domain", 7, {{"name", "example.org"}, {"oldName", "old.example.org"}}}},
       {"the converted source object is missing in the target"}},
  };
  for (const auto& c : cases) {
    VerifyFakeSource source;
    VerifyFakeSource target;
    VerifyShared shared;
    shared.settings.retry = tw::testing::test_settings().retry;
    shared.settings.run = tw::testing::test_settings();
    shared.settings.categories = model::Category::ALL;
    shared.source = &source;
    shared.target = &target;
    source.registry = {{"Domain", 7, {{"name", "example.org"}, {"oldName", "old.example.org"}}}};
    target.registry = c.target;
    auto findings = verify_settings(shared, rules, {});
    ASSERT_TRUE(findings) << findings.error().to_string();
    std::vector<std::string> messages;
    for (const auto& item : findings->items) messages.push_back(item.message);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(findings->unexplained, c.messages.size());
  }
}

}  // namespace
