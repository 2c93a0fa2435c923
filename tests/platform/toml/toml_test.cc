#include "platform/toml/toml.h"

#include <gtest/gtest.h>

namespace platform::toml {
namespace {

TEST(TomlParse, Document) {
  auto t = parse(R"(version = 1
name = "tarnwick"

[global]
enabled = true
ratio = 0.5
list = [1, 2, 3]

[instance."a.b"]
x = 2026-12-16T21:00:00Z
)");
  ASSERT_TRUE(t.has_value()) << t.error().text();
  EXPECT_EQ((*t)["version"].value<int64_t>(), 1);
  EXPECT_EQ((*t)["name"].value<std::string>(), "tarnwick");
  EXPECT_EQ((*t)["global"]["enabled"].value<bool>(), true);
  EXPECT_EQ((*t)["global"]["ratio"].value<double>(), 0.5);
  ASSERT_NE((*t)["global"]["list"].as_array(), nullptr);
  EXPECT_EQ((*t)["global"]["list"].as_array()->size(), 3u);
  EXPECT_TRUE((*t)["instance"]["a.b"]["x"].is_date_time());
  EXPECT_FALSE((*t)["missing"]);
}

struct BadCase {
  const char* name;
  const char* text;
  uint32_t line;
  uint32_t column;
};

TEST(TomlParse, ErrorsCarryPosition) {
  const BadCase cases[] = {
      {"missing value", "a = ", 1, 5},
      {"duplicate key", "a = 1\na = 2\n", 2, 5},
      {"unterminated string", "x = 1\ny = \"abc\n", 2, 9},
      {"invalid UTF-8", "a = \"\xFF\"\n", 1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = parse(c.text);
    ASSERT_FALSE(t.has_value());
    EXPECT_FALSE(t.error().message.empty());
    EXPECT_EQ(t.error().line, c.line);
    EXPECT_EQ(t.error().column, c.column);
    EXPECT_EQ(t.error().text(), t.error().message + " at line " + std::to_string(c.line) + " column " +
                                    std::to_string(c.column));
  }
}

TEST(TomlSerialize, RoundTrip) {
  auto t = parse("b = 2\na = \"x\"\n[s]\nc = [1, 2]\n");
  ASSERT_TRUE(t.has_value());
  const std::string text = serialize(*t);
  auto back = parse(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(*back, *t);
}

}  // namespace
}  // namespace platform::toml
