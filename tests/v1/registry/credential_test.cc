// Credentials, credential permissions, custom roles and permission sets in
// their JSON form: the numbered credential list of a user account, the
// credential union and its password body, the permission union and list,
// role id sets, and the permission names.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/account.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Account;

// Reads a value of a named schema type from JSON text.
template <class T>
std::expected<T, std::string> read_as(const char* type, const std::string& text) {
  T value{};
  const engine::ReadContext ctx{engine::now_seconds()};
  if (auto e = engine::read_json(*desc::find_type(type), Json::parse(text), &value, ctx)) return std::unexpected(e->text());
  return value;
}

template <class T>
Json write_as(const char* type, const T& value) {
  return engine::write_json(*desc::find_type(type), &value);
}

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

  // "01" and "1" are one number: the member met later replaces the other.
  auto same = read_user(R"({"01":{"@type":"Password","secret":"a"},"1":{"@type":"Password","secret":"b"}})");
  ASSERT_TRUE(same) << same.error();
  ASSERT_EQ(same->credentials.size(), 1u);
  EXPECT_EQ(same->credentials[0].number, 1u);
  EXPECT_EQ(same->credentials[0].value.password.secret, "b");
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

TEST(CredentialTest, ListErrors) {
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"-1":{"@type":"Password"}})", "invalid integer key: -1"},
      {R"({"1.0":{"@type":"Password"}})", "invalid integer key: 1.0"},
      {R"({" 1":{"@type":"Password"}})", "invalid integer key:  1"},
      {R"({"":{"@type":"Password"}})", "invalid integer key: "},
      {R"({"x":{"@type":"Password"}})", "invalid integer key: x"},
      {R"({"4294967296":{"@type":"Password"}})", "invalid integer key: 4294967296"},
      {R"([])", "invalid type: sequence, expected a map of string keys to values"},
      {R"({"0":{}})", "missing field `@type`"},
      {R"({"0":[]})", "missing field `@type`"},
      {R"({"0":5})", "invalid type: integer `5`, expected internally tagged enum Credential"},
      {R"({"0":{"@type":"password"}})", "unknown variant `password`, expected one of `Password`, `AppPassword`, `ApiKey`"},
      {R"({"0":{"@type":true}})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"0":{"@type":3}})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"0":{"@type":1,"permissions":{"@type":3}}})",
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"0":["Password","b","s",null,null,{},1,2]})", "invalid length 7, expected 5 elements in sequence"},
      {R"({"0":{"@type":"Password","credentialId":"aaaaaaaaaaaaaa"}})", "invalid JMAP ID"},
      {R"({"0":{"@type":"Password","credentialId":"!"}})", "invalid JMAP ID"},
      {R"({"0":{"@type":"Password","credentialId":5}})", "invalid type: integer `5`, expected a borrowed string"},
      {R"({"0":{"@type":"Password","secret":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"0":{"@type":"Password","expiresAt":"tomorrow"}})", "invalid DateTime"},
      {R"({"0":{"@type":"Password","allowedIps":{"nowhere":true}}})", "invalid map key: nowhere"},
      {R"({"0":{"@type":"Password","allowedIps":["10.0.0.1"]}})",
       "invalid type: sequence, expected a map of string keys to booleans or nulls"},
      {R"({"0":{"@type":"Password","allowedIps":{"10.0.0.1":1}}})", "invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& c : cases) {
    auto r = read_user(c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
}

TEST(CredentialTest, PasswordBodyForms) {
  auto array = read_user(R"({"0":["Password","b","s"]})");
  ASSERT_TRUE(array) << array.error();
  const auto& p = array->credentials[0].value.password;
  EXPECT_EQ(p.credentialId, 1u);
  EXPECT_EQ(p.secret, "s");
  EXPECT_FALSE(p.otpUrl);
  EXPECT_FALSE(p.expiresAt);
  EXPECT_TRUE(p.allowedIps.empty());

  auto full = read_user(R"({"0":{"@type":"Password","credentialId":"p","secret":"x","otpUrl":"otpauth://a",
      "expiresAt":"2030-01-01T00:00:00Z","unknown":[1,2],
      "allowedIps":{"10.0.0.0/8":true,"10.0.0.0/8 ":true,"bogus":false,"other":null,"::1":true}}})");
  ASSERT_TRUE(full) << full.error();
  const auto& f = full->credentials[0].value.password;
  EXPECT_EQ(f.otpUrl, "otpauth://a");
  EXPECT_EQ(f.expiresAt, types::UTCDateTime{1893456000});
  EXPECT_EQ(f.allowedIps.size(), 2u);
  const Json written = write_as("Credential", full->credentials[0].value);
  std::string keys;
  for (auto it = written.begin(); it != written.end(); ++it) keys += it.key() + ",";
  EXPECT_EQ(keys, "@type,allowedIps,credentialId,expiresAt,otpUrl,secret,");
  EXPECT_EQ(written["allowedIps"], Json::parse(R"({"10.0.0.0/8":true,"::1":true})"));
  EXPECT_EQ(written["expiresAt"], "2030-01-01T00:00:00Z");
  auto back = read_as<schema::Credential>("Credential", written.dump());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, full->credentials[0].value);
}

// Inside the account's body a tag may also be the variant's index: the
// credential's and that of the permissions inside a secondary credential.
TEST(CredentialTest, TagsAsIndexesInsideTheAccount) {
  auto user = read_user(R"({"0":{"@type":1,"description":"d","permissions":{"@type":2}},"1":[2,"k"]})");
  ASSERT_TRUE(user) << user.error();
  const auto& app = user->credentials[0].value;
  EXPECT_EQ(app.variant, schema::Credential::kAppPassword);
  EXPECT_EQ(app.appPassword.description, "d");
  EXPECT_EQ(app.appPassword.permissions.variant, schema::CredentialPermissions::kReplace);
  EXPECT_EQ(user->credentials[1].value.variant, schema::Credential::kApiKey);
  // Read on their own, the same unions take names only.
  auto alone = read_as<schema::CredentialPermissions>("CredentialPermissions", R"({"@type":2})");
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error(), "invalid type: integer `2`, expected variant identifier");
}

TEST(CredentialPermissionsTest, Forms) {
  auto inherit = read_as<schema::CredentialPermissions>("CredentialPermissions",
                                                        R"({"@type":"Inherit","permissions":{"nope":true}})");
  ASSERT_TRUE(inherit) << inherit.error();
  EXPECT_EQ(inherit->variant, schema::CredentialPermissions::kInherit);
  EXPECT_EQ(write_as("CredentialPermissions", *inherit), Json::parse(R"({"@type":"Inherit"})"));
  EXPECT_TRUE(read_as<schema::CredentialPermissions>("CredentialPermissions", R"(["Inherit"])"));

  auto replace = read_as<schema::CredentialPermissions>("CredentialPermissions", R"({"@type":"Replace"})");
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->variant, schema::CredentialPermissions::kReplace);
  EXPECT_TRUE(replace->replace.permissions.empty());
  EXPECT_EQ(write_as("CredentialPermissions", *replace), Json::parse(R"({"@type":"Replace","permissions":{}})"));

  auto disable = read_as<schema::CredentialPermissions>(
      "CredentialPermissions", R"({"@type":"Disable","permissions":{"emailSend":true,"emailReceive":false}})");
  ASSERT_TRUE(disable);
  EXPECT_EQ(disable->disable.permissions, std::vector<std::uint16_t>{7});

  const struct {
    std::string json, error;
  } cases[] = {
      {R"(["Inherit",{}])", "invalid length 1, expected 0 elements in sequence"},
      {R"({})", "missing field `@type`"},
      {R"("Inherit")", "invalid type: string \"Inherit\", expected internally tagged enum CredentialPermissions"},
      {R"({"@type":"inherit"})", "unknown variant `inherit`, expected one of `Inherit`, `Disable`, `Replace`"},
      {R"({"@type":"Replace","permissions":{"EmailSend":true}})", "invalid map key: EmailSend"},
      {R"(["Replace",{},{}])", "invalid length 2, expected 1 element in sequence"},
  };
  for (const auto& c : cases) {
    auto r = read_as<schema::CredentialPermissions>("CredentialPermissions", c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
}

TEST(PermissionSetTest, ReadAndWrite) {
  using Set = schema::CredentialPermissionsList;
  auto two = read_as<Set>("CredentialPermissionsList", R"({"permissions":{"emailSend":true,"emailReceive":true}})");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->permissions.size(), 2u);
  EXPECT_NE(std::find(two->permissions.begin(), two->permissions.end(), 7), two->permissions.end());
  EXPECT_NE(std::find(two->permissions.begin(), two->permissions.end(), 8), two->permissions.end());
  auto one = read_as<Set>("CredentialPermissionsList", R"({"permissions":{"emailSend":true,"impersonate":false}})");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->permissions, std::vector<std::uint16_t>{7});
  auto none = read_as<Set>("CredentialPermissionsList", R"({"permissions":{"emailSend":null,"x":false}})");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->permissions.empty());
  EXPECT_TRUE(read_as<Set>("CredentialPermissionsList", R"({"permissions":{"EmailSend":false}})"));

  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"permissions":{"EmailSend":true}})", "invalid map key: EmailSend"},
      {R"({"permissions":{"emailSend":1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"permissions":{"emailSend":"true"}})", "invalid type: string \"true\", expected a boolean"},
      {R"({"permissions":["emailSend"]})", "invalid type: sequence, expected a map of string keys to booleans or nulls"},
      {R"(5)", "invalid type: integer `5`, expected struct CredentialPermissionsList"},
  };
  for (const auto& c : cases) {
    auto r = read_as<Set>("CredentialPermissionsList", c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }

  Set set;
  set.permissions = {0, 3};
  EXPECT_EQ(write_as("CredentialPermissionsList", set)["permissions"],
            Json::parse(R"({"authenticate":true,"impersonate":true})"));
  EXPECT_EQ(write_as("CredentialPermissionsList", Set{})["permissions"], Json::object());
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

TEST(CustomRolesTest, Forms) {
  using schema::CustomRoles;
  auto roles = read_as<CustomRoles>("CustomRoles", R"({"roleIds":{"b":true,"c":false},"x":1})");
  ASSERT_TRUE(roles);
  EXPECT_EQ(roles->roleIds, std::vector<std::uint64_t>{1});
  EXPECT_EQ(write_as("CustomRoles", *roles), Json::parse(R"({"roleIds":{"b":true}})"));
  EXPECT_FALSE(read_as<CustomRoles>("CustomRoles", R"(["b"])"));  // the array form's element is the set itself
  auto array = read_as<CustomRoles>("CustomRoles", R"([{"b":true}])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->roleIds, std::vector<std::uint64_t>{1});
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"roleIds":{"b ":true}})", "invalid map key: b "},
      {R"({"roleIds":{"B":true}})", "invalid map key: B"},
      {R"({"roleIds":["b"]})", "invalid type: sequence, expected a map of string keys to booleans or nulls"},
  };
  for (const auto& c : cases) {
    auto r = read_as<CustomRoles>("CustomRoles", c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
  // Inside a role union: written with its variant name.
  auto user_roles = read_as<schema::UserRoles>("UserRoles", R"({"@type":"Custom","roleIds":{"b":true}})");
  ASSERT_TRUE(user_roles);
  EXPECT_EQ(write_as("UserRoles", *user_roles), Json::parse(R"({"@type":"Custom","roleIds":{"b":true}})"));
  auto surplus = read_as<schema::UserRoles>("UserRoles", R"(["Custom",{},{}])");
  EXPECT_EQ(surplus ? std::string("(read)") : surplus.error(), "invalid length 2, expected 1 element in sequence");
}

}  // namespace
}  // namespace v1::registry
