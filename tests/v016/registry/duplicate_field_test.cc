// A member given twice in a JSON text: a struct field or a union's "@type"
// is refused, a repeated member the kind does not know is passed over.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;

TEST(DuplicateFieldTest, RepeatedMembers) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"locale": "en-US", "locale": "zu-ZA"})", "duplicate field `locale`"},
      {R"({"encryptionAtRest": {"@type": "Disabled", "@type": "Disabled"}})", "duplicate field `@type`"},
      {R"({"description": "a", "unknownMember": 1, "unknownMember": 2})", ""},
      {R"({"description": "a", "timeZone": null})", ""},
  };
  for (auto [json, error] : cases) EXPECT_EQ(read_error("AccountSettings", json), error) << json;
}

TEST(DuplicateFieldTest, AValueWithoutItsTextReadsTheLastMember) {
  // A value built in memory carries no record of repeated members.
  auto value = platform::json::parse(R"({"locale": "en-US", "locale": "zu-ZA"})");
  ASSERT_TRUE(value);
  auto o = json::deserialize_object(*ObjectType::parse("AccountSettings"), *value);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->get<schema::AccountSettings>()->locale, schema::Locale::zu_ZA);
}

}  // namespace
}  // namespace v016::registry
