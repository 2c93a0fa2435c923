// The Account kind: stored bytes (both ways), the JSON form, validation and
// index entries.
#include <gtest/gtest.h>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/account.h"
#include "v1/registry/schema/locale.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Account;
using v016::registry::testing::hex;

const ObjectType kKind = ObjectType(Account::kKind);

Account jdoe() {
  Account a{};
  a.variant = Account::kUser;
  a.user.name = "jdoe";
  a.user.domainId = 5;
  a.user.createdAt = 1700000000;
  return a;
}
const char* const kJdoe = "00 01 66 00 1F 09 00 09 6A 64 6F 65 0B 01 00 F1 53 65 00 00 00 00 01 01 01 01 01 01 01";

std::optional<Account> decode(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(kKind, bytes);
  if (!o) return std::nullopt;
  return *o->get<Account>();
}

std::expected<Account, std::string> read(const char* json) {
  auto o = json::deserialize_object(kKind, Json::parse(json));
  if (!o) return std::unexpected(o.error().text());
  return *o->get<Account>();
}

Property prop(const char* name) { return Property::parse(name).value(); }

TEST(AccountTest, WorkedExampleBothWays) {
  const auto bytes = hex(kJdoe);
  ASSERT_EQ(bytes.size(), 29u);
  EXPECT_EQ(Object::from(jdoe()).encode(), bytes);
  EXPECT_EQ(decode(bytes), jdoe());
}

TEST(AccountTest, TenantDescriptionAndTimeZone) {
  Account a = jdoe();
  a.user.memberTenantId = 3;
  a.user.description = "Ops";
  a.user.timeZone = schema::TimeZone::America_Sao_Paulo;
  ASSERT_EQ(a.user.timeZone, 200);
  const auto bytes = hex("00 01 82 00 1F 09 0D 09 6A 64 6F 65 0B 01 00 F1 53 65 00 00 00 00 01 07 01 01 01 01 "
                         "07 4F 70 73 01 22 03 01");
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(Object::from(a).encode(), bytes);
  EXPECT_EQ(decode(bytes), a);
  Account g{};
  g.variant = Account::kGroup;
  const auto group = Object::from(g).encode();
  EXPECT_EQ(group[0], 0x00);
  EXPECT_EQ(group[1], 0x03);
  EXPECT_EQ(group[4], 0x19);
  EXPECT_EQ(group[5], 0x09);
}

TEST(AccountTest, FewerFieldsTakeTheDefaults) {
  // name, domainId and credentials only.
  const auto before = engine::now_seconds();
  auto a = decode(hex("00 01 26 00 07 01 09 6A 64 6F 65 0B 01"));
  ASSERT_TRUE(a);
  EXPECT_GE(a->user.createdAt, before);
  EXPECT_EQ(a->user.locale, schema::Locale::en_US);
  EXPECT_EQ(a->user.roles.variant, schema::UserRoles::kUser);
  EXPECT_EQ(a->user.encryptionAtRest.variant, schema::EncryptionAtRest::kDisabled);
  // A sixteenth field is skipped.
  auto sixteen = decode(hex("00 01 6A 00 21 09 00 09 6A 64 6F 65 0B 01 00 F1 53 65 00 00 00 00 01 01 01 01 01 01 01 05"));
  ASSERT_TRUE(sixteen);
  EXPECT_EQ(*sixteen, jdoe());
}

TEST(AccountTest, EncryptionAtRestOfOlderCiphersReadsAsDisabled) {
  Account a = jdoe();
  a.user.encryptionAtRest.variant = schema::EncryptionAtRest::kEnabled;
  a.user.encryptionAtRest.enabled.publicKey = 7;
  auto bytes = Object::from(a).encode();
  const auto tail = hex("01 0B 16 00 09 05 00 0F 03");
  ASSERT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size())));
  EXPECT_EQ(decode(bytes), a);
  const std::size_t at = bytes.size() - tail.size() + 1;
  bytes[at] = 0x07;  // index 3
  auto older = decode(bytes);
  ASSERT_TRUE(older);
  EXPECT_EQ(older->user.encryptionAtRest, schema::EncryptionAtRest{});
  bytes[at] = 0x0D;  // index 6
  EXPECT_FALSE(decode(bytes));
  bytes[at] = 0x07;
  bytes.back() = 0x07;  // headerProtection 3
  EXPECT_FALSE(decode(bytes));
}

TEST(AccountTest, CorruptValues) {
  auto bytes = hex(kJdoe);
  auto with = [&](std::size_t at, std::uint8_t b) {
    auto c = bytes;
    c[at] = b;
    return c;
  };
  EXPECT_FALSE(decode(with(0, 0x01)));     // format marker 1
  EXPECT_FALSE(decode(with(1, 0x05)));     // variant 2
  EXPECT_FALSE(decode(with(2, 0x02)));     // body length 0
  EXPECT_FALSE(decode(with(2, 0x6A)));     // body longer than the value
  EXPECT_FALSE(decode(with(27, 0x00)));    // locale as a 9-byte varint past the end
  auto locale = hex("00 01 6A 00 1F 09 00 09 6A 64 6F 65 0B 01 00 F1 53 65 00 00 00 00 01 01 01 01 01 0A 05 01");
  EXPECT_FALSE(decode(locale));  // locale 322
}

TEST(AccountTest, PermissionsOutsideTheListAreCorrupt) {
  Account a = jdoe();
  a.user.permissions.variant = schema::Permissions::kMerge;
  a.user.permissions.merge.enabledPermissions = {661};
  auto bytes = Object::from(a).encode();
  EXPECT_EQ(decode(bytes), a);
  // 661 is 0x0A56 in the two-byte form; 662 and the reserved 363 are refused.
  auto it = bytes.begin();
  while (it + 1 < bytes.end() && !(*it == 0x56 && *(it + 1) == 0x0A)) ++it;
  ASSERT_TRUE(it + 1 < bytes.end());
  *it = 0x5A;  // 662
  EXPECT_FALSE(decode(bytes));
  *it = 0xAE;  // 363: 363*4+2 = 0x05AE
  *(it + 1) = 0x05;
  EXPECT_FALSE(decode(bytes));
}

TEST(AccountTest, CredentialsAreRenumberedByPosition) {
  Account a = jdoe();
  a.user.credentials.push_back({4, {}});
  a.user.credentials.push_back({9, {}});
  a.user.credentials[1].value.variant = schema::Credential::kApiKey;
  auto back = decode(Object::from(a).encode());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->user.credentials.size(), 2u);
  EXPECT_EQ(back->user.credentials[0].number, 0u);
  EXPECT_EQ(back->user.credentials[1].number, 1u);
  EXPECT_EQ(back->user.credentials[1].value.variant, schema::Credential::kApiKey);
}

TEST(AccountTest, JsonFormOfAUser) {
  auto a = read(R"({"@type": "User", "name": "jdoe", "domainId": "f", "createdAt": "2023-11-14T22:13:20Z",
                    "emailAddress": "x", "usedDiskQuota": 1, "id": "b",
                    "memberGroupIds": {"c": true, "d": false}, "quotas": {"maxEmails": 10},
                    "aliases": {"3": {"name": "j", "domainId": "f"}},
                    "encryptionAtRest": {"@type": "Enabled", "publicKey": "h"}})");
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->user.name, "jdoe");
  EXPECT_EQ(a->user.domainId, 5u);
  EXPECT_EQ(a->user.memberGroupIds, std::vector<std::uint64_t>{2});
  ASSERT_EQ(a->user.quotas.size(), 1u);
  EXPECT_EQ(a->user.quotas[0], (std::pair<std::uint16_t, std::uint64_t>{schema::StorageQuota::maxEmails, 10}));
  ASSERT_EQ(a->user.aliases.size(), 1u);
  EXPECT_EQ(a->user.aliases[0].number, 3u);
  EXPECT_TRUE(a->user.aliases[0].value.enable);
  EXPECT_EQ(a->user.encryptionAtRest.enabled.publicKey, 7u);
  const Json out = Object::from(*a).serialize();
  EXPECT_EQ(out["@type"], "User");
  EXPECT_EQ(out.size(), 16u);
  EXPECT_EQ(out["aliases"], Json::parse(R"({"3": {"enable": true, "name": "j", "domainId": "f", "description": null}})"));
  EXPECT_EQ(out["timeZone"], nullptr);
  EXPECT_EQ(out["locale"], "en-US");
  EXPECT_EQ(out["quotas"], Json::parse(R"({"maxEmails": 10})"));
  EXPECT_EQ(out["encryptionAtRest"],
            Json::parse(R"({"@type": "Enabled", "publicKey": "h", "encryptOnAppend": false,
                            "allowSpamTraining": false, "headerProtection": "noConfidentiality"})"));
  EXPECT_EQ(out["createdAt"], "2023-11-14T22:13:20Z");
  auto again = json::deserialize_object(kKind, out);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again->get<Account>(), *a);
}

TEST(AccountTest, JsonReaderErrors) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"null", "invalid type: null, expected internally tagged enum Account"},
      {"{}", "missing field `@type`"},
      {R"({"@type": "Admin"})", "unknown variant `Admin`, expected `User` or `Group`"},
      {R"({"@type": 0})", "invalid type: integer `0`, expected variant identifier"},
      {R"({"@type": "User", "domainId": "A"})", "invalid JMAP ID"},
      {R"({"@type": "User", "createdAt": "2024-01-02t03:04:05Z"})", "invalid DateTime"},
      {R"({"@type": "User", "createdAt": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"@type": "User", "locale": "en-us"})", "unknown variant `en-us`, there are no variants"},
      {R"({"@type": "User", "memberGroupIds": {"A": true}})", "invalid map key: A"},
      {R"({"@type": "User", "quotas": {"maxThings": 1}})", "unknown variant `maxThings`, there are no variants"},
      {R"({"@type": "User", "credentials": {"x": {}}})", "invalid integer key: x"},
      {R"({"@type": "Group", "encryptionAtRest": 5})", ""},
      {R"(["Group", "g", "f", null, "2024-01-02T03:04:05Z", null, {"@type": "Default"}, {}, {"@type": "Inherit"},
           {}, "en-US", null, null, 1])",
       "invalid length 13, expected 12 elements in sequence"},
  };
  for (const auto& c : cases) {
    auto r = read(c.json);
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(r) << c.json;  // a key the group does not have is ignored
      continue;
    }
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.message) << c.json;
  }
}

TEST(AccountTest, ValidationOfAUserInOrder) {
  Account a{};
  a.user.createdAt = std::numeric_limits<std::int64_t>::max();
  a.user.credentials.push_back({0, {}});
  schema::Credential api{};
  api.variant = schema::Credential::kApiKey;
  api.apiKey.secret = "s";
  api.apiKey.description = "d";
  api.apiKey.createdAt = 0;
  api.apiKey.allowedIps.push_back(types::IpAddrOrMask{});
  a.user.credentials.push_back({1, api});
  a.user.memberGroupIds = {types::kUnsetId};
  a.user.aliases.push_back({0, {}});
  a.user.externalId = "";
  a.user.encryptionAtRest.variant = schema::EncryptionAtRest::kEnabled;
  ValidationErrors errors;
  EXPECT_FALSE(Object::from(a).validate(errors));
  const ValidationErrors expected{
      ValidationError::required(prop("name")),
      ValidationError::required(prop("domainId")),
      ValidationError::invalid(prop("credentialId"), "p333333333333"),
      ValidationError::required(prop("secret")),
      ValidationError::invalid(prop("credentialId"), "p333333333333"),
      ValidationError::invalid(prop("allowedIps"), "0.0.0.0/0"),
      ValidationError::invalid(prop("createdAt"), types::format_datetime(std::numeric_limits<std::int64_t>::max())),
      ValidationError::required(prop("memberGroupIds")),
      ValidationError::required(prop("name")),
      ValidationError::required(prop("domainId")),
      ValidationError::required(prop("externalId")),
      ValidationError::required(prop("publicKey")),
  };
  EXPECT_EQ(errors, expected);
}

TEST(AccountTest, IndexEntriesOfAUser) {
  Account a = jdoe();
  a.user.description = "Head Ops";
  a.user.memberGroupIds = {9};
  a.user.aliases.push_back({0, {true, "john", 6, std::nullopt}});
  const Object object = Object::from(a);
  IndexKeySet keys;
  object.index_keys(keys);
  const ObjectType account(0), domain = ObjectType::parse("Domain").value();
  for (const IndexEntry& e : {
           IndexEntry::indexed(prop("@type"), IndexValue::u16(0)),
           IndexEntry::primary_key(prop("email"), IndexValue::text("jdoe"), IndexValue::u32(5), true),
           IndexEntry::primary_key(prop("email"), IndexValue::text("john"), IndexValue::u32(6), true),
           IndexEntry::indexed(prop("text"), IndexValue::text("jdoe")),
           IndexEntry::indexed(prop("text"), IndexValue::text("john")),
           IndexEntry::indexed(prop("text"), IndexValue::text("head")),
           IndexEntry::indexed(prop("text"), IndexValue::text("ops")),
           IndexEntry::indexed(prop("name"), IndexValue::text("jdoe")),
           IndexEntry::foreign_key(domain, 5),
           IndexEntry::foreign_key(domain, 6),
           IndexEntry::indexed(prop("domainId"), IndexValue::u64(5)),
           IndexEntry::foreign_key(account, 9, IndexValue::u16(1)),
           IndexEntry::indexed(prop("memberGroupIds"), IndexValue::u64(9)),
       })
    EXPECT_TRUE(keys.contains(e));
  EXPECT_EQ(keys.size(), 13u);
}

}  // namespace
}  // namespace v1::registry
