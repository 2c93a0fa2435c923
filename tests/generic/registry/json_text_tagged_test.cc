// The internally tagged scan shared by the store definition readers: the
// tag found anywhere in the object form or first in the array form, the
// body's parts in document order with repeated nested keys noted, and the
// scanner's positioned errors; trailing text is left to the caller.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "generic/registry/json_text.h"

namespace generic::registry::json_text {
namespace {

std::expected<std::uint16_t, ReadError> two_variants(std::string_view name) {
  if (name == "A") return 0;
  if (name == "B") return 1;
  return std::unexpected(ReadError::custom("no variant " + std::string(name)));
}

std::expected<Tagged, ReadError> scan(std::string_view text) {
  Scanner s(text);
  return scan_tagged(s, two_variants, "tagged thing");
}

std::string error_of(std::string_view text) {
  auto r = scan(text);
  return r ? std::string("(scanned)") : r.error().text();
}

TEST(JsonTextTaggedTest, ObjectFormKeepsMembersInOrderAroundTheTag) {
  auto r = scan(R"({"x": 1, "@type": "B", "y": {"k": 1, "k": 2}, "x": [true]})");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->variant, 1);
  EXPECT_FALSE(r->array);
  ASSERT_EQ(r->parts.size(), 3u);
  EXPECT_EQ(r->parts[0].key, "x");
  EXPECT_EQ(r->parts[0].value, platform::json::Json(1));
  EXPECT_EQ(r->parts[0].duplicates, nullptr);
  EXPECT_EQ(r->parts[1].key, "y");
  ASSERT_NE(r->parts[1].duplicates, nullptr);
  EXPECT_FALSE(r->parts[1].duplicates->empty());
  EXPECT_EQ(r->parts[2].key, "x");
  EXPECT_TRUE(r->parts[2].value.is_array());
  EXPECT_EQ(r->parts[2].duplicates, nullptr);
}

TEST(JsonTextTaggedTest, ArrayFormTakesTheNameFirst) {
  auto r = scan(R"(["A", "s", null])");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->variant, 0);
  EXPECT_TRUE(r->array);
  ASSERT_EQ(r->parts.size(), 2u);
  EXPECT_EQ(r->parts[0].key, "");
  EXPECT_EQ(r->parts[0].value, platform::json::Json("s"));
  EXPECT_TRUE(r->parts[1].value.is_null());
}

TEST(JsonTextTaggedTest, LeavesTrailingTextToTheCaller) {
  Scanner s(R"({"@type": "A"} x)");
  auto r = scan_tagged(s, two_variants, "tagged thing");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(s.position(), 14u);
  ASSERT_TRUE(s.end());
  EXPECT_EQ(s.end()->text(), "trailing characters at line 1 column 16");
}

TEST(JsonTextTaggedTest, ErrorsCarryTheirPositions) {
  const struct {
    std::string_view text;
    std::string error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `@type` at line 1 column 2"},
      {"[]", "missing field `@type` at line 1 column 2"},
      {R"({"@type": "A", "@type": "A"})", "duplicate field `@type` at line 1 column 22"},
      {R"({"@type": "C"})", "no variant C at line 1 column 13"},
      {"[\n 7]", "invalid type: integer `7`, expected variant identifier at line 2 column 2"},
      {"true", "invalid type: boolean `true`, expected tagged thing at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

}  // namespace
}  // namespace generic::registry::json_text
