#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "migrate/orchestrator/settings_converter.h"
#include "migrate/settings_conversion/blob_objects.h"
#include "migrate/settings_conversion/settings_context.h"

namespace {

using migrate::orchestrator::SettingsConverter;
using platform::json::Json;

std::shared_ptr<mapping::Engine> engine_handle(bool reverse) {
  static const std::shared_ptr<mapping::LoadedEngine> engine = mapping::testing::fixture_engine("convert");
  mapping::ConvertOptions options;
  options.skip_global_questions = true;
  options.skip_singleton_completion = true;
  options.skip_normalisation = true;
  auto context = migrate::settings_conversion::SettingsContext::new_forward(engine, {}, options);
  context.reverse = reverse;
  return std::make_shared<migrate::settings_conversion::SettingsEngine>(std::move(context));
}

// The orchestrator finds the converter behind the opaque engine handle, and
// nothing behind a handle of another kind.
TEST(SettingsEngine, IsTheOrchestratorsConverter) {
  auto handle = engine_handle(false);
  const SettingsConverter* converter = migrate::orchestrator::settings_converter_of(handle.get());
  ASSERT_NE(converter, nullptr);
  EXPECT_FALSE(converter->reverse());
  EXPECT_EQ(migrate::orchestrator::settings_converter_of(nullptr), nullptr);

  const std::vector<model::RegistryObject> objects = {{"Domain", 7, {{"name", "example.org"}}}};
  auto converted = converter->convert(objects, model::Category::ALL);
  ASSERT_TRUE(converted) << converted.error().to_string();
  ASSERT_EQ(converted->objects.size(), 1u);
  EXPECT_EQ(converted->objects[0].source_key.kind, "Domain");
}

// Blob references are read in the target version's registry, the canonical
// form is the version 1 one and a rollback has none yet.
TEST(SettingsEngine, DirectionChoosesTheRegistry) {
  const model::RegistryObject domain{"x:Domain", 1, Json{{"name", "example.org"}}};
  for (bool reverse : {false, true}) {
    auto handle = engine_handle(reverse);
    const auto* converter = migrate::orchestrator::settings_converter_of(handle.get());
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->reverse(), reverse);
    EXPECT_EQ(converter->blob_reference(domain), migrate::settings_conversion::blob_reference(domain, reverse));
    auto canonical = converter->canonical_form(domain);
    if (reverse) {
      ASSERT_FALSE(canonical);
      EXPECT_EQ(canonical.error(), "the canonical form of version 0.16 settings objects is not yet available");
    } else {
      auto expected = migrate::settings_conversion::v1_canonical_form(domain);
      ASSERT_EQ(canonical.has_value(), expected.has_value());
      if (canonical) {
        EXPECT_EQ(*canonical, *expected);
      }
    }
  }
}

}  // namespace
