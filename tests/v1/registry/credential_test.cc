// Credentials beyond their case tables (tests/fixtures/registry/v1/account.toml
// and types/credential*.toml, custom_roles.toml, user_roles.toml): the type
// enumerations against the unions, the numbered credential list of a user
// account read at the current time, variant indexes as tags inside the
// account, and the permission names and numbers.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/account.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Account;

std::expected<schema::UserAccount, std::string> read_user(const std::string& credentials) {
  auto o = json::deserialize_object(ObjectType(Account::kKind),
                                    Json::parse(R"({"@type":"User","credentials":)" + credentials + "}"));
  if (!o) return std::unexpected(o.error().text());
  return o->get<Account>()->user;
}

std::uint16_t permission(const char* name) {
  return static_cast<std::uint16_t>(desc::find_enum_value(*desc::find_type("Permission")->enumeration, name));
}

TEST(CredentialTest, TypeEnumerationsFollowTheVariants) {
  const auto& credential = *desc::find_type("Credential")->union_;
  const auto& names = desc::find_type("CredentialType")->enumeration->values;
  ASSERT_EQ(names.size(), credential.variants.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], credential.variants[i].name);
  const auto& perms = *desc::find_type("CredentialPermissions")->union_;
  const auto& perm_names = desc::find_type("CredentialPermissionsType")->enumeration->values;
  ASSERT_EQ(perm_names.size(), perms.variants.size());
  for (std::size_t i = 0; i < perm_names.size(); ++i) EXPECT_EQ(perm_names[i], perms.variants[i].name);
}

TEST(CredentialTest, ListIsNumberedAndSorted) {
  auto user = read_user(R"({"2":{"@type":"Password"},"0":{"@type":"ApiKey","description":"k"}})");
  ASSERT_TRUE(user) << user.error();
  ASSERT_EQ(user->credentials.size(), 2u);
  EXPECT_EQ(user->credentials[0].number, 0u);
  EXPECT_EQ(user->credentials[0].value.variant, schema::Credential::kApiKey);
  EXPECT_EQ(user->credentials[1].number, 2u);
  const auto& password = user->credentials[1].value;
  EXPECT_EQ(password.variant, schema::Credential::kPassword);
  EXPECT_EQ(password.password, schema::PasswordCredential{});
  EXPECT_EQ(password.password.credentialId, ~std::uint64_t{0});

  // "01" and "1" are one number: given both, the list is refused rather
  // than one credential dropped.
  auto same = read_user(R"({"01":{"@type":"Password","secret":"a"},"1":{"@type":"Password","secret":"b"}})");
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error(), "duplicate integer key: 1");
  auto leading = read_user(R"({"01":{"@type":"Password","secret":"a"}})");
  ASSERT_TRUE(leading) << leading.error();
  EXPECT_EQ(leading->credentials[0].number, 1u);
  auto plus = read_user(R"({"+7":{"@type":"Password"}})");
  ASSERT_TRUE(plus);
  EXPECT_EQ(plus->credentials[0].number, 7u);

  // Written back with decimal names in byte order.
  schema::UserAccount u;
  u.credentials = {{1, {}}, {2, {}}, {10, {}}};
  Account a;
  a.user = u;
  const auto written = Object::from(a).serialize()["credentials"];
  std::string keys;
  for (auto it = written.begin(); it != written.end(); ++it) keys += it.key() + ",";
  EXPECT_EQ(keys, "1,10,2,");
}

TEST(CredentialTest, TagsAsIndexesInsideTheAccount) {
  auto user = read_user(R"({"0":{"@type":1,"description":"d","permissions":{"@type":2}},"1":[2,"k"]})");
  ASSERT_TRUE(user) << user.error();
  const auto& app = user->credentials[0].value;
  EXPECT_EQ(app.variant, schema::Credential::kAppPassword);
  EXPECT_EQ(app.appPassword.description, "d");
  EXPECT_EQ(app.appPassword.permissions.variant, schema::CredentialPermissions::kReplace);
  EXPECT_EQ(user->credentials[1].value.variant, schema::Credential::kApiKey);
  // Read on their own, the same unions take names only (the case table of
  // CredentialPermissions).
}

TEST(PermissionSetTest, NamesAndNumbers) {
  const auto& names = desc::find_type("Permission")->enumeration->values;
  ASSERT_EQ(names.size(), 662u);
  EXPECT_EQ(names[363], "");
  EXPECT_EQ(names[364], "");
  const struct {
    std::uint16_t number;
    const char* name;
  } rows[] = {{0, "authenticate"},       {7, "emailSend"},          {8, "emailReceive"},
              {324, "sysDataStoreGet"},  {325, "sysDataStoreUpdate"}, {362, "sysEmailUpdate"},
              {365, "sysEventTracingLevelGet"}, {655, "taskExternalPublicKeyMaintenance"}, {661, "taskBlobRecode"}};
  for (const auto& r : rows) {
    EXPECT_EQ(names[r.number], r.name);
    EXPECT_EQ(permission(r.name), r.number);
  }
  // Every name is unique, 6 to 41 characters, and the exact inverse of its number.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    EXPECT_GE(names[i].size(), 6u) << names[i];
    EXPECT_LE(names[i].size(), 41u) << names[i];
    EXPECT_EQ(desc::find_enum_value(*desc::find_type("Permission")->enumeration, names[i]), static_cast<int>(i));
  }
  EXPECT_EQ(desc::find_enum_value(*desc::find_type("Permission")->enumeration, "EmailSend"), -1);
}

}  // namespace
}  // namespace v1::registry
