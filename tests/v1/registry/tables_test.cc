// The compiled kind and property tables say what the schema data files say.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/toml/toml.h"
#include "support/paths.h"
#include "v1/registry/object_type.h"
#include "v1/registry/property.h"

namespace v1::registry {
namespace {

platform::toml::Table load(const std::string& file) {
  std::ifstream in(tw::testing::source_dir() / "schema" / "v1" / file);
  std::stringstream ss;
  ss << in.rdbuf();
  auto t = platform::toml::parse(ss.str());
  EXPECT_TRUE(t.has_value()) << file;
  return t ? *t : platform::toml::Table{};
}

TEST(Tables, KindsMatchTheSchemaData) {
  auto t = load("kinds.toml");
  const auto* kinds = t["kinds"].as_array();
  ASSERT_NE(kinds, nullptr);
  ASSERT_EQ(kinds->size(), 123u);
  for (const auto& node : *kinds) {
    const auto& k = *node.as_table();
    const auto id = static_cast<std::uint16_t>(k["id"].value<std::int64_t>().value());
    auto kind = ObjectType::from_id(id);
    ASSERT_TRUE(kind.has_value()) << id;
    EXPECT_EQ(kind->as_str(), k["name"].value<std::string>().value());
    EXPECT_EQ(kind->flags(), k["flags"].value<std::int64_t>().value()) << kind->as_str();
  }
}

TEST(Tables, PropertiesMatchTheSchemaData) {
  auto t = load("properties.toml");
  const auto* props = t["properties"].as_array();
  ASSERT_NE(props, nullptr);
  ASSERT_EQ(props->size(), 1061u);
  for (const auto& node : *props) {
    const auto& p = *node.as_table();
    const auto id = static_cast<std::uint16_t>(p["id"].value<std::int64_t>().value());
    auto prop = Property::from_id(id);
    ASSERT_TRUE(prop.has_value()) << id;
    EXPECT_EQ(prop->as_str(), p["name"].value<std::string>().value());
  }
}

}  // namespace
}  // namespace v1::registry
