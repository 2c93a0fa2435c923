#include "v1/registry/property.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace v1::registry {
namespace {

TEST(Property, Names) {
  EXPECT_EQ(Property(0).as_str(), "@type");
  EXPECT_EQ(Property(1).as_str(), "id");
  EXPECT_EQ(Property(2).as_str(), "text");
  EXPECT_EQ(Property(430).as_str(), "encryptAtRest");
  EXPECT_EQ(Property(446).as_str(), "allowSpamTraining");
  EXPECT_EQ(Property(448).as_str(), "event");
  EXPECT_EQ(Property(697).as_str(), "firstParty");
  EXPECT_EQ(Property(953).as_str(), "memberGroupIds");
  EXPECT_EQ(Property(1061).as_str(), "keyId");
  EXPECT_EQ(fmt::format("{}", Property(282)), "email");
}

TEST(Property, ReservedAndOutOfRangeNumbersHaveNoName) {
  EXPECT_FALSE(Property::from_id(447).has_value());
  EXPECT_FALSE(Property::from_id(1062).has_value());
  EXPECT_EQ(Property::count(), 1062);
}

TEST(Property, EveryNameIsDistinctAndParsesBack) {
  std::set<std::string_view> seen;
  for (std::uint16_t id = 0; id < Property::count(); ++id) {
    auto p = Property::from_id(id);
    if (!p) continue;
    EXPECT_TRUE(seen.insert(p->as_str()).second) << p->as_str();
    EXPECT_GE(p->as_str().size(), 2u);
    EXPECT_LE(p->as_str().size(), 29u);
    EXPECT_EQ(Property::parse(p->as_str())->id(), id);
  }
  EXPECT_EQ(seen.size(), 1061u);
  EXPECT_FALSE(Property::parse("Name").has_value());
  EXPECT_FALSE(Property::parse("").has_value());
}

}  // namespace
}  // namespace v1::registry
