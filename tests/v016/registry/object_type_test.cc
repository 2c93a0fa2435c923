#include "v016/registry/object_type.h"

#include <gtest/gtest.h>

namespace v016::registry {
namespace {

TEST(ObjectTypeTest, ParsesNamesByteForByte) {
  const std::pair<const char*, int> cases[] = {
      {"Account", 0},   {"WebHook", 116}, {"SieveSystemInterpreter", 89}, {"Asn", 14},
      {"Log", 49},      {"Http", 43},     {"Imap", 46},                   {"Jmap", 48},
      {"Role", 83},     {"Task", 106},    {"Metric", 54},                 {"Metrics", 55},
      {"MetricsStore", 56},
  };
  for (auto [name, id] : cases) {
    auto k = ObjectType::parse(name);
    ASSERT_TRUE(k) << name;
    EXPECT_EQ(k->id(), id) << name;
  }
  for (const char* bad : {"x:Account", "account", "ACCOUNT", "Accoun", "Accountx", "Account ", "",
                          "SpamAi", "OAuthGrant", "IndexQueueStatus", "Metadata", "Encryption"}) {
    EXPECT_FALSE(ObjectType::parse(bad)) << bad;
  }
}

TEST(ObjectTypeTest, NamesRoundTripForEveryKind) {
  int named = 0;
  for (std::uint16_t id = 0; id < 200; ++id) {
    auto k = ObjectType::from_id(id);
    if (id >= 117 || id == 40) {
      EXPECT_FALSE(k) << id;
      continue;
    }
    ASSERT_TRUE(k) << id;
    ++named;
    auto back = ObjectType::parse(k->as_str());
    ASSERT_TRUE(back) << k->as_str();
    EXPECT_EQ(*back, *k);
  }
  EXPECT_EQ(named, 116);
  EXPECT_EQ(ObjectType::count(), 117);
}

TEST(ObjectTypeTest, FlagsAndRevisions) {
  auto flags = [](const char* n) { return ObjectType::parse(n)->flags(); };
  EXPECT_EQ(flags("Account"), 10);
  EXPECT_EQ(flags("Tenant"), 2);
  EXPECT_EQ(flags("DnsServer"), 8);
  EXPECT_EQ(flags("PublicKey"), 4);
  EXPECT_EQ(flags("BlobStore"), 1);
  EXPECT_EQ(flags("WebHook"), 0);
  EXPECT_EQ(ObjectType::parse("AcmeProvider")->revision(), 2);
  EXPECT_EQ(ObjectType::parse("Application")->revision(), 1);
  EXPECT_EQ(ObjectType::parse("Alert")->revision(), 0);
}

TEST(ObjectTypeTest, KindPrefixIsRemovedOnce) {
  EXPECT_EQ(strip_kind_prefix("x:Account"), "Account");
  EXPECT_EQ(strip_kind_prefix("x:x:Account"), "x:Account");
  EXPECT_EQ(strip_kind_prefix("X:Account"), "X:Account");
  EXPECT_EQ(strip_kind_prefix("x:"), "");
  EXPECT_EQ(strip_kind_prefix("x"), "x");
}

TEST(PropertyTest, Names) {
  EXPECT_EQ(Property(0).as_str(), "@type");
  EXPECT_EQ(Property(1).as_str(), "id");
  EXPECT_EQ(Property(19).as_str(), "memberTenantId");
  EXPECT_EQ(Property(57).as_str(), "accountId");
  EXPECT_EQ(Property(934).as_str(), "serverId");
  EXPECT_EQ(Property::count(), 935);
}

TEST(ObjectIdTest, Display) {
  EXPECT_EQ((ObjectId{ObjectType(37), 1}).to_string(), "Domain with id b");
  EXPECT_EQ(fmt::format("{}/{}/{}", ObjectType(116), Property(57), ObjectId{ObjectType(0), 0}),
            "WebHook/accountId/Account with id a");
}

}  // namespace
}  // namespace v016::registry
