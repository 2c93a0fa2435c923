// The locale and time-zone enumerations: every name at its own index, exact
// matching, and the readers and writers of their fields.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema/locale.h"

namespace v1::registry {
namespace {

using platform::json::Json;

const desc::EnumDesc& locale() { return *desc::find_type("Locale")->enumeration; }
const desc::EnumDesc& time_zone() { return *desc::find_type("TimeZone")->enumeration; }

TEST(LocaleTest, ListsAndTheirEnds) {
  EXPECT_EQ(locale().values.size(), 322u);
  EXPECT_EQ(time_zone().values.size(), 598u);
  EXPECT_EQ(locale().find("en-US"), 0);
  EXPECT_EQ(locale().find("aa-DJ"), 1);
  EXPECT_EQ(locale().find("zu-ZA"), 321);
  EXPECT_EQ(time_zone().find("Africa/Abidjan"), 0);
  EXPECT_EQ(time_zone().find("Zulu"), 597);
  EXPECT_GE(time_zone().find("America/Argentina/ComodRivadavia"), 0);
  EXPECT_GE(time_zone().find("GB"), 0);
  EXPECT_EQ(schema::Locale::en_US, 0);
}

TEST(LocaleTest, EveryNameParsesToItsOwnIndex) {
  for (const auto* e : {&locale(), &time_zone()})
    for (std::size_t i = 0; i < e->values.size(); ++i) {
      EXPECT_EQ(e->find(e->values[i]), static_cast<int>(i));
      EXPECT_EQ(desc::find_enum_value(*e, e->values[i]), static_cast<int>(i));
    }
  for (const char* name : {"en-us", "", " en-US"}) EXPECT_EQ(desc::find_enum_value(locale(), name), -1);
  EXPECT_EQ(desc::find_enum_value(*desc::find_type("Permission")->enumeration, ""), -1);  // reserved numbers
  EXPECT_EQ(desc::find_enum_value(*desc::find_type("Permission")->enumeration, "taskBlobRecode"), 661);
}

TEST(LocaleTest, NamesMatchExactly) {
  for (const char* name : {"en-us", "EN-US", " en-US", "", "en-US-extra-long"}) EXPECT_EQ(locale().find(name), -1);
  EXPECT_EQ(time_zone().find("Europe/paris"), -1);
  EXPECT_GE(time_zone().find("Europe/Paris"), 0);
}

TEST(LocaleTest, FieldReadersAndWriters) {
  const desc::TypeDesc& loc = *desc::find_type("Locale");
  std::uint16_t value = 0;
  EXPECT_FALSE(engine::read_json(loc, Json("de-DE"), &value, {}));
  EXPECT_EQ(engine::write_json(loc, &value), Json("de-DE"));
  EXPECT_EQ(engine::read_json(loc, Json("en-us"), &value, {})->text(), "unknown variant `en-us`, there are no variants");
  EXPECT_EQ(engine::read_json(loc, Json(nullptr), &value, {})->text(), "invalid type: null, expected a string");

  const desc::TypeDesc tz{desc::TypeCode::Optional, nullptr, nullptr, nullptr, desc::find_type("TimeZone"), nullptr,
                          &desc::optional_ops<std::uint16_t>};
  std::optional<std::uint16_t> zone = 3;
  EXPECT_FALSE(engine::read_json(tz, Json(nullptr), &zone, {}));
  EXPECT_FALSE(zone);
  EXPECT_EQ(engine::write_json(tz, &zone), Json(nullptr));
  EXPECT_FALSE(engine::read_json(tz, Json("Zulu"), &zone, {}));
  EXPECT_EQ(zone, 597);
  EXPECT_EQ(engine::read_json(tz, Json(5), &zone, {})->text(), "invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace v1::registry
