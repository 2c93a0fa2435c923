#include "v1/registry/object_type.h"

#include <string>

#include <gtest/gtest.h>

namespace v1::registry {
namespace {

TEST(ObjectType, ParsesExactNames) {
  struct Case {
    const char* name;
    std::uint16_t id;
  } cases[] = {{"Account", 0},   {"Asn", 14},      {"Log", 50},
               {"SieveSystemInterpreter", 92},     {"SymmetricKey", 123},
               {"InMemoryStore", 47},              {"IndexQueueStatus", 48},
               {"MtaStageRcpt", 75},               {"MtaSts", 76},
               {"OAuthGrant", 81}, {"OidcProvider", 82}, {"EventTracingLevel", 41},
               {"WebHook", 119},  {"Encryption", 120}};
  for (const auto& c : cases) {
    auto k = ObjectType::parse(c.name);
    ASSERT_TRUE(k.has_value()) << c.name;
    EXPECT_EQ(k->id(), c.id) << c.name;
    EXPECT_EQ(k->as_str(), c.name);
  }
}

TEST(ObjectType, RefusesOtherTexts) {
  for (std::string_view s : {"asn", "ACCOUNT", "Account ", "", "A", "As", "x:Account",
                             "SieveSystemInterpreterX", "Accoun"}) {
    EXPECT_FALSE(ObjectType::parse(s).has_value()) << s;
  }
}

TEST(ObjectType, EveryNameParsesBackToItsNumber) {
  int named = 0;
  for (std::uint16_t id = 0; id < ObjectType::count(); ++id) {
    auto k = ObjectType::from_id(id);
    if (!k) continue;
    ++named;
    auto back = ObjectType::parse(k->as_str());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id(), id);
    EXPECT_GE(k->as_str().size(), 3u);
    EXPECT_LE(k->as_str().size(), 22u);
  }
  EXPECT_EQ(named, 123);
  EXPECT_EQ(ObjectType::count(), 124);
}

TEST(ObjectType, ReservedAndOutOfRangeNumbersAreNoKind) {
  EXPECT_FALSE(ObjectType::from_id(40).has_value());
  EXPECT_FALSE(ObjectType::from_id(124).has_value());
  EXPECT_FALSE(ObjectType::from_id(0xFFFF).has_value());
  EXPECT_TRUE(ObjectType::from_id(39).has_value());
  EXPECT_TRUE(ObjectType::from_id(41).has_value());
}

TEST(ObjectType, FlagWords) {
  struct Case {
    const char* name;
    std::uint16_t flags;
  } cases[] = {{"Account", 0x000A},     {"Action", 0x03B0},     {"ClusterNode", 0x01D0},
               {"Log", 0x01D0},         {"OAuthGrant", 0x00C6}, {"Tenant", 0x0002},
               {"SymmetricKey", 0x0002}, {"DataStore", 0x0011}, {"Alert", 0x0000},
               {"SpamTrainingSample", 0x0084}, {"Encryption", 0x0001}};
  for (const auto& c : cases) EXPECT_EQ(ObjectType::parse(c.name)->flags(), c.flags) << c.name;
  EXPECT_TRUE(ObjectType::parse("DataStore")->has_flag(ObjectType::NOT_STORED));
  EXPECT_FALSE(ObjectType::parse("Domain")->has_flag(ObjectType::SINGLETON));
}

TEST(ObjectType, FlagBitsAboveTheTenthAreNeverSet) {
  int tenant = 0;
  for (std::uint16_t id = 0; id < ObjectType::count(); ++id) {
    if (auto k = ObjectType::from_id(id)) {
      EXPECT_EQ(k->flags() & 0xFC00, 0) << k->as_str();
      if (k->has_flag(ObjectType::TENANT)) ++tenant;
    }
  }
  EXPECT_EQ(tenant, 12);
}

TEST(ObjectType, SchemaPrefixIsRemovedOnce) {
  EXPECT_EQ(ObjectType::parse_prefixed("x:Account")->id(), 0);
  EXPECT_EQ(ObjectType::parse_prefixed("Account")->id(), 0);
  EXPECT_FALSE(ObjectType::parse_prefixed("x:").has_value());
  EXPECT_FALSE(ObjectType::parse_prefixed("x:x:Account").has_value());
  EXPECT_EQ(strip_kind_prefix("x"), "x");
  EXPECT_EQ(strip_kind_prefix("x:"), "");
}

TEST(ObjectType, SchemaNameIsThePrefixedName) {
  EXPECT_EQ(ObjectType(0).schema_name(), "x:Account");
  for (uint16_t id = 0; id < ObjectType::count(); ++id) {
    const auto kind = ObjectType::from_id(id);
    if (!kind) continue;
    EXPECT_EQ(ObjectType::parse_prefixed(kind->schema_name()), kind);
  }
}

}  // namespace
}  // namespace v1::registry
