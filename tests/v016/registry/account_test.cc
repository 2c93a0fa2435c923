#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Account;

const char* kAccount = "Account";

const char* kSales = "01 01 05 73 61 6C 65 73 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST(AccountTest, GroupStoredFormBothWays) {
  auto o = read(kAccount, R"({"@type": "Group", "name": "sales", "domainId": "f",
                              "createdAt": "1970-01-01T00:00:00Z"})");
  EXPECT_EQ(o.encode(), hex(kSales));
  EXPECT_EQ(decode(kAccount, kSales), o);
  std::string rev0 = kSales;
  rev0[1] = '0';
  EXPECT_EQ(decode(kAccount, rev0), o);
}

TEST(AccountTest, DefaultsOfBothVariants) {
  auto group = read(kAccount, R"({"@type": "Group"})");
  const auto& g = *group.get<Account>();
  EXPECT_EQ(g.variant, Account::kGroup);
  EXPECT_EQ(g.group.domainId, types::kUnsetId);
  EXPECT_GT(g.group.createdAt, 1700000000);
  EXPECT_EQ(g.group.roles.variant, schema::Roles::kDefault);
  EXPECT_EQ(findings(group), (std::vector<std::string>{"Property 'name' is required",
                                                       "Property 'domainId' is required"}));
  auto user = read(kAccount, R"(["User"])");
  EXPECT_EQ(user.get<Account>()->user.roles.variant, schema::UserRoles::kUser);
  EXPECT_EQ(user.get<Account>()->user.encryptionAtRest.variant, schema::EncryptionAtRest::kDisabled);
  EXPECT_EQ(read(kAccount, R"(["Group", "sales"])").get<Account>()->group.name, "sales");
}

TEST(AccountTest, ReadErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"@type": "user"})", "unknown variant `user`, expected `User` or `Group`"},
      {R"({"@type": 0})", "invalid type: integer `0`, expected variant identifier"},
      {R"({"name": "x"})", "missing field `@type`"},
      {"[]", "missing field `@type`"},
      {R"(["User", "", "a", {}, "1970-01-01T00:00:00Z", {}, null, {"@type": "User"}, {"@type": "Inherit"},
          {}, {}, null, null, "en-US", null, {"@type": "Disabled"}, 1])",
       "invalid length 16, expected 15 elements in sequence"},
      {"null", "invalid type: null, expected internally tagged enum Account"},
      {R"("User")", "invalid type: string \"User\", expected internally tagged enum Account"},
      {R"({"@type": "User", "domainId": "A"})", "invalid JMAP ID"},
      {R"({"@type": "User", "domainId": null})", "invalid type: null, expected a borrowed string"},
      {R"({"@type": "User", "memberGroupIds": {"A!": true}})", "invalid map key: A!"},
      {R"({"@type": "User", "memberGroupIds": {"b": 5}})", "invalid type: integer `5`, expected a boolean"},
      {R"({"@type": "User", "createdAt": "yesterday"})", "invalid DateTime"},
      {R"({"@type": "User", "createdAt": 5})", "invalid type: integer `5`, expected a borrowed string"},
      {R"({"@type": "User", "locale": "en-us"})", "unknown variant `en-us`, there are no variants"},
      {R"({"@type": "User", "description": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"@type": "User", "quotas": {"maxNothing": 1}})", "unknown variant `maxNothing`, there are no variants"},
      {R"({"@type": "User", "quotas": {"maxEmails": -1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"@type": "User", "permissions": {"@type": "Merge", "enabledPermissions": {"nope": true}}})",
       "invalid map key: nope"},
  };
  for (auto [json, error] : cases) EXPECT_EQ(read_error(kAccount, json), error) << json;
}

TEST(AccountTest, ReadValues) {
  auto id = [](const char* text) {
    return read(kAccount, std::string(R"({"@type": "User", "domainId": ")") + text + "\"}")
        .get<Account>()->user.domainId;
  };
  EXPECT_EQ(id("b"), 1u);
  EXPECT_EQ(id("ab"), 1u);
  EXPECT_EQ(id("K"), 10u);
  EXPECT_EQ(id(""), 0u);
  auto groups = [](const char* json) {
    return read(kAccount, std::string(R"({"@type": "User", "memberGroupIds": )") + json + "}")
        .get<Account>()->user.memberGroupIds;
  };
  EXPECT_EQ(groups(R"({"c": true, "b": true})"), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(groups(R"({"ab": true, "b": true})"), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(groups(R"({"A!": false, "b": null})"), (std::vector<std::uint64_t>{}));
  const char* t0 = R"("createdAt": "2024-01-01T00:00:00Z")";
  EXPECT_EQ(read(kAccount, std::string(R"({"@type": "User", "emailAddress": 1, "usedDiskQuota": "x", "id": 5, "Name": 1, )") + t0 + "}"),
            read(kAccount, std::string(R"({"@type": "User", )") + t0 + "}"));
  EXPECT_EQ(read(kAccount, std::string(R"({"@type": "Group", "credentials": 1, "encryptionAtRest": null, )") + t0 + "}"),
            read(kAccount, std::string(R"({"@type": "Group", )") + t0 + "}"));
  auto zone = read(kAccount, R"({"@type": "User", "timeZone": "Europe/Paris", "description": ""})");
  EXPECT_EQ(schema::TimeZone::Europe_Paris, *zone.get<Account>()->user.timeZone);
  EXPECT_EQ(findings(zone).back(), "Property 'description' is required");
}

TEST(AccountTest, UserValidationInFieldOrder) {
  auto o = read(kAccount, R"({"@type": "User", "name": "n", "domainId": "b",
      "credentials": {"0": {"@type": "Password", "secret": "", "allowedIps": {"0.0.0.0/8": true}},
                      "1": {"@type": "ApiKey", "credentialId": "b", "description": "d", "secret": "s",
                            "createdAt": "2024-01-01T00:00:00Z"}},
      "roles": {"@type": "Custom", "roleIds": {"p333333333333": true}},
      "aliases": {"0": {"name": "", "description": ""}},
      "externalId": "",
      "encryptionAtRest": {"@type": "Aes128"}})");
  EXPECT_EQ(findings(o), (std::vector<std::string>{
                             "Invalid value 'p333333333333' for property 'credentialId'",
                             "Property 'secret' is required",
                             "Invalid value '0.0.0.0/8' for property 'allowedIps'",
                             "Property 'roleIds' is required",
                             "Property 'name' is required",
                             "Property 'domainId' is required",
                             "Property 'description' is required",
                             "Property 'externalId' is required",
                             "Property 'publicKey' is required",
                         }));
}

TEST(AccountTest, GenericValueOfAUser) {
  auto o = read(kAccount, R"({"@type": "User", "name": "n", "domainId": "b", "createdAt": "2024-01-01T00:00:00Z",
      "credentials": {"3": {"@type": "Password", "credentialId": "c", "secret": "pw",
                            "allowedIps": {"10.0.0.0/8": true}}},
      "quotas": {"maxEmails": 5}, "aliases": {"0": {"name": "a", "domainId": "b"}}})");
  auto v = value_json(o);
  EXPECT_EQ(v["@type"], "User");
  EXPECT_EQ(v["credentials"], parse(R"({"3": {"credentialId": "c", "secret": "pw", "expiresAt": null,
                                       "allowedIps": {"10.0.0.0/8": true}, "@type": "Password"}})"));
  EXPECT_EQ(v["quotas"], parse(R"({"maxEmails": 5})"));
  EXPECT_EQ(v["aliases"], parse(R"({"0": {"enabled": true, "name": "a", "domainId": "b", "description": null}})"));
  EXPECT_EQ(v["createdAt"], "2024-01-01T00:00:00Z");
  EXPECT_EQ(v["roles"], parse(R"({"@type": "User"})"));
  EXPECT_TRUE(v["memberTenantId"].is_null());
  if (!include_secrets()) {
    EXPECT_EQ(masked_value_json(o)["credentials"]["3"]["secret"], "****");
  }
}

TEST(AccountTest, StoredCorruption) {
  EXPECT_FALSE(decodes(kAccount, "01 02"));
  // Roles tag 2 in a group (byte 19).
  auto bytes = hex(kSales);
  bytes[19] = 2;
  EXPECT_FALSE(pickle::decode_object(ObjectType(0), bytes));
  bytes = hex(kSales);
  bytes[18] = 2;  // tenant marker
  EXPECT_FALSE(pickle::decode_object(ObjectType(0), bytes));
  // A quota entry with key 19 is corrupt; key 18 with 2^64-1 reads.
  auto with_quota = [&](const char* entry) {
    auto b = hex("01 01 05 73 61 6C 65 73 05 00 00 00 00 00 00 00 00 00 00 00 01");
    auto e = hex(entry);
    b.insert(b.end(), e.begin(), e.end());
    auto tail = hex("00 00 00 00 00");
    b.insert(b.end(), tail.begin(), tail.end());
    return pickle::decode_object(ObjectType(0), b);
  };
  EXPECT_FALSE(with_quota("13 01"));
  auto big = with_quota("12 FF FF FF FF FF FF FF FF FF 01");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->get<Account>()->group.quotas[0].second, UINT64_MAX);
}

}  // namespace
}  // namespace v016::registry
