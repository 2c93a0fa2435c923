// The coordinator, data retention and directory kinds read, stored and
// decoded as objects: defaults of sets and of schedules with their values,
// the stored examples in both directions, and the directory's tenant keys.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/index_key.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Coordinator;
using schema::Cron;
using schema::DataRetention;
using schema::Directory;

std::vector<std::uint8_t> stored(std::string_view kind, std::string_view json) { return read(kind, json).encode(); }

// The default data retention object: every optional duration at its
// default, the schedules Daily 00:00, Daily 02:00, Daily 04:00 and Hourly
// at minute 0.
const char* kRetentionHex =
    "00 01 80 90 fb d3 09 01 80 a8 cc 7b 01 80 90 fb d3 09 01 80 90 fb d3 09 00 00 00 00 02 00 00 04 00 01 90 4e "
    "00 00 01 80 90 fb d3 09 01 80 90 fb d3 09 01 80 b0 f1 fb 1c 02 00";

TEST(DataRetentionKindTest, DefaultObjectInBothDirections) {
  EXPECT_EQ(stored("DataRetention", "{}"), hex(kRetentionHex));
  EXPECT_EQ(stored("DataRetention", "[]"), hex(kRetentionHex));
  EXPECT_EQ(Object::make(*ObjectType::parse("DataRetention"))->encode(), hex(kRetentionHex));
  const auto o = decode("DataRetention", kRetentionHex);
  const auto& r = *o.get<DataRetention>();
  EXPECT_EQ(r, DataRetention{});
  EXPECT_EQ(r.dataCleanupSchedule.variant, Cron::kDaily);
  EXPECT_EQ(r.dataCleanupSchedule.daily.hour, 2u);
  EXPECT_EQ(r.blobCleanupSchedule.daily.hour, 4u);
  EXPECT_EQ(r.metricsCollectionInterval.variant, Cron::kHourly);
  EXPECT_EQ(r.metricsCollectionInterval.hourly.minute, 0u);
  EXPECT_TRUE(findings(o).empty());
  EXPECT_EQ(value_json(o)["blobCleanupSchedule"], parse(R"({"hour": 4, "minute": 0, "@type": "Daily"})"));
}

// A schedule given in the JSON replaces the default whole: its missing
// fields are 0, not the default's values.
TEST(DataRetentionKindTest, GivenScheduleReplacesTheDefault) {
  const std::pair<const char*, Cron> cases[] = {
      {R"({"dataCleanupSchedule": {"@type": "Daily"}})", Cron{}},
      {R"({"dataCleanupSchedule": {"@type": "Daily", "minute": 5}})", Cron{.daily = {.minute = 5}}},
      {R"({"dataCleanupSchedule": ["Daily"]})", Cron{}},
      {R"({"dataCleanupSchedule": ["Hourly", 7]})", Cron{.variant = Cron::kHourly, .hourly = {.minute = 7}}},
      {R"([null, null, null, null, {"@type": "Daily"}, {"@type": "Daily", "hour": 3}])",
       Cron{.daily = {.hour = 3}}},
  };
  for (const auto& [json, schedule] : cases) {
    const auto o = read("DataRetention", json);
    EXPECT_EQ(o.get<DataRetention>()->dataCleanupSchedule, schedule) << json;
    EXPECT_EQ(o.get<DataRetention>()->blobCleanupSchedule.daily.hour, 4u) << json;
  }
}

TEST(CoordinatorKindTest, StoredExamplesInBothDirections) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"@type": "Disabled", "brokers": {"x": true}})", "00 00"},
      {R"(["Default"])", "00 01"},
      {R"({"@type": "Zenoh", "config": "abc"})", "00 04 03 61 62 63"},
      {R"(["Kafka", {"k:1": true}, "g"])", "00 02 01 03 6b 3a 31 01 67 88 27 88 27"},
      // Every field at its default: the one address 127.0.0.1:4444, 5, 10
      // and 60 s, capacities 2048, 65535 and 65536, no-echo on, TLS off, no
      // secret, user tarnwick, no credentials.
      {R"({"@type": "Nats"})",
       "00 03 01 0e 31 32 37 2e 30 2e 30 2e 31 3a 34 34 34 34 00 88 27 90 4e e0 d4 03 80 10 ff ff 03 80 80 04 01 00 00 "
       "01 08 74 61 72 6e 77 69 63 6b 00"},
  };
  for (const auto& [json, bytes] : cases) {
    const auto o = read("Coordinator", json);
    EXPECT_EQ(o.encode(), hex(bytes)) << json;
    EXPECT_EQ(decode("Coordinator", bytes), o) << json;
  }
  EXPECT_EQ(decode("Coordinator", "00 80 00").get<Coordinator>()->variant, Coordinator::kDisabled);
  EXPECT_FALSE(decodes("Coordinator", "00 08"));
  EXPECT_FALSE(decodes("Coordinator", "00 80 80 80"));
}

TEST(CoordinatorKindTest, AddressAndUrlDefaults) {
  const auto nats = read("Coordinator", R"({"@type": "Nats"})");
  EXPECT_EQ(nats.get<Coordinator>()->nats.addresses, std::vector<std::string>{"127.0.0.1:4444"});
  EXPECT_EQ(value_json(nats)["addresses"], parse(R"({"127.0.0.1:4444": true})"));
  EXPECT_TRUE(findings(nats).empty());
  // A given set replaces the default, an empty one included.
  EXPECT_EQ(read("Coordinator", R"({"@type": "Nats", "addresses": {"n:1": true}})").get<Coordinator>()->nats.addresses,
            std::vector<std::string>{"n:1"});
  const auto none = read("Coordinator", R"({"@type": "Nats", "addresses": {}})");
  EXPECT_TRUE(none.get<Coordinator>()->nats.addresses.empty());
  EXPECT_EQ(findings(none), std::vector<std::string>{"Property 'addresses' is below minimum length of 1"});

  EXPECT_EQ(read("Coordinator", R"({"@type": "RedisCluster"})").get<Coordinator>()->redisCluster.urls,
            std::vector<std::string>{"redis://127.0.0.1"});
  EXPECT_EQ(read("Coordinator", R"(["RedisSentinel"])").get<Coordinator>()->redisSentinel.urls,
            std::vector<std::string>{"redis://127.0.0.1:26379"});
  EXPECT_TRUE(read("Coordinator", R"({"@type": "RedisCluster", "urls": {}})").get<Coordinator>()->redisCluster.urls.empty());
}

TEST(DirectoryKindTest, SetDefaults) {
  const auto ldap = read("Directory", R"({"@type": "Ldap"})");
  const auto& l = ldap.get<Directory>()->ldap;
  using Texts = std::vector<std::string>;
  EXPECT_EQ(l.attrClass, Texts{"objectClass"});
  EXPECT_EQ(l.attrDescription, Texts{"description"});
  EXPECT_EQ(l.attrEmail, Texts{"mail"});
  EXPECT_EQ(l.attrEmailAlias, Texts{"mailAlias"});
  EXPECT_EQ(l.attrMemberOf, Texts{"memberOf"});
  EXPECT_EQ(l.attrSecret, Texts{"userPassword"});
  EXPECT_EQ(l.attrSecretChanged, Texts{"pwdChangeTime"});
  EXPECT_EQ(read("Directory", R"({"@type": "Ldap", "attrEmail": {"email": true}})").get<Directory>()->ldap.attrEmail,
            Texts{"email"});

  // An OpenID Connect directory with its default scopes: the count 2 and
  // "openid", "email" in this order.
  const auto oidc = read("Directory", R"({"@type": "Oidc", "description": "d", "issuerUrl": "u"})");
  EXPECT_EQ(oidc.get<Directory>()->oidc.requireScopes, (Texts{"openid", "email"}));
  const char* oidc_hex =
      "00 02 01 64 01 75 00 02 06 6f 70 65 6e 69 64 05 65 6d 61 69 6c 12 70 72 65 66 65 72 72 65 64 5f 75 73 65 72 6e "
      "61 6d 65 00 01 04 6e 61 6d 65 00 00";
  EXPECT_EQ(oidc.encode(), hex(oidc_hex));
  EXPECT_EQ(decode("Directory", oidc_hex), oidc);
  EXPECT_EQ(value_json(oidc)["requireScopes"], parse(R"({"openid": true, "email": true})"));
}

TEST(DirectoryKindTest, TenantKeys) {
  IndexKeys none;
  read("Directory", R"({"@type": "Sql"})").index_keys(none);
  EXPECT_TRUE(none.empty());
  for (const char* json : {R"({"@type": "Ldap", "memberTenantId": "b"})", R"({"@type": "Sql", "memberTenantId": "b"})",
                           R"({"@type": "Oidc", "memberTenantId": "b"})"}) {
    IndexKeys keys, expected;
    read("Directory", json).index_keys(keys);
    add_tenant_keys(expected, 1);
    EXPECT_EQ(keys, expected) << json;
  }
}

}  // namespace
}  // namespace v016::registry
