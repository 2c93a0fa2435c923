// Readers of values nested in other kinds: account credentials and their
// allowed networks, credential permissions and custom roles, object lists,
// and the optional secret text.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "type_test_util.h"
#include "v016/registry/schema/account.h"
#include "v016/registry/schema/shared.h"

namespace v016::registry {
namespace {

using namespace testing;

struct Case {
  const char* json;
  std::string error;  // "" when the value reads
};

template <class T>
void check(const SchemaType<T>& t, std::span<const Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(t.read_error(c.json), c.error) << c.json;
}

std::string user(const char* credentials) {
  return std::string(R"({"@type": "User", "name": "a", "credentials": )") + credentials + "}";
}

TEST(NestedReadersTest, CredentialList) {
  const Case cases[] = {
      {"{}", ""},
      {"[]", "invalid type: sequence, expected a map of string keys to values"},
      {"null", "invalid type: null, expected a map of string keys to values"},
      {R"({"x": {"@type": "Password"}})", "invalid integer key: x"},
      {R"({"-1": {"@type": "Password"}})", "invalid integer key: -1"},
      {R"({" 1": {"@type": "Password"}})", "invalid integer key:  1"},
      {R"({"4294967296": {"@type": "Password"}})", "invalid integer key: 4294967296"},
      {R"({"0": {}})", "missing field `@type`"},
      {R"({"0": []})", "missing field `@type`"},
      {R"({"0": "Password"})", "invalid type: string \"Password\", expected internally tagged enum Credential"},
      {R"({"0": {"@type": "password"}})", "unknown variant `password`, expected one of `Password`, `AppPassword`, `ApiKey`"},
      {R"({"0": {"@type": true}})", "invalid type: boolean `true`, expected variant identifier"},
      {R"({"0": {"@type": -1}})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"0": {"@type": 3}})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"0": [1]})", ""},
      {R"({"0": {"@type": "Password", "credentialId": null}})", "invalid type: null, expected a borrowed string"},
      {R"({"0": {"@type": "Password", "expiresAt": 0}})", "invalid type: integer `0`, expected a borrowed string"},
      {R"({"0": {"@type": 2, "permissions": {"@type": 4}}})",
       "invalid value: integer `4`, expected variant index 0 <= i < 3"},
      {R"({"0": ["Password", "b", "s", null, null, {}, 1]})", "invalid length 6, expected 5 elements in sequence"},
      {R"({"0": {"@type": "Password", "credentialId": "A"}})", "invalid JMAP ID"},
      {R"({"0": {"@type": "Password", "secret": null}})", "invalid type: null, expected a string"},
      {R"({"0": {"@type": "Password", "otpAuth": 5}})", "invalid type: integer `5`, expected a string"},
      {R"({"0": {"@type": "Password", "expiresAt": "soon"}})", "invalid DateTime"},
      {R"({"0": {"@type": "Password", "allowedIps": []}})",
       "invalid type: sequence, expected a map of string keys to booleans or nulls"},
      {R"({"0": {"@type": "Password", "allowedIps": {"10.0.0.1": "yes"}}})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"0": {"@type": "Password", "allowedIps": {"nowhere": true}}})", "invalid map key: nowhere"},
      {R"({"0": {"@type": "Password", "allowedIps": {"0.0.0.0/0": true}}})", "invalid map key: 0.0.0.0/0"},
      {R"({"0": {"@type": "Password", "Secret": 5, "allowedIps": {"nowhere": false, "::1": null}}})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error("Account", user(c.json)), c.error) << c.json;

  auto listed = read("Account", user(R"({"1": {"@type": "ApiKey", "description": "k", "secret": "s"},
                                         "0": {"@type": "Password"}, "10": ["Password"], "9": ["Password"],
                                         "01": {"@type": "AppPassword"}})"));
  // Inside the account's body the tags may be variant indexes: 2 is an API
  // key, and its permissions' 1 is Disable.
  auto numbered = read("Account", user(R"({"0": {"@type": 2, "permissions": {"@type": 1}}})"));
  const auto& key = numbered.get<schema::Account>()->user.credentials.at(0).value;
  EXPECT_EQ(key.variant, schema::Credential::kApiKey);
  EXPECT_EQ(key.apiKey.permissions.variant, schema::CredentialPermissions::kDisable);

  const auto& creds = listed.get<schema::Account>()->user.credentials;
  ASSERT_EQ(creds.size(), 4u);
  EXPECT_EQ(creds[0].number, 0u);
  EXPECT_EQ(creds[1].number, 1u);
  EXPECT_EQ(creds[1].value.variant, schema::Credential::kApiKey);  // "1" follows "01"
  EXPECT_EQ(creds[2].number, 9u);
  EXPECT_EQ(creds[3].number, 10u);
  const auto& password = creds[0].value.password;
  EXPECT_EQ(password.credentialId, types::kUnsetId);
  EXPECT_TRUE(password.secret.empty());
  EXPECT_FALSE(password.otpAuth);
  EXPECT_FALSE(password.expiresAt);
  EXPECT_TRUE(password.allowedIps.empty());

  auto ids = read("Account", user(R"({"0": ["Password", "b", "s", null, null, {"10.0.0.0/8": true,
      "192.168.1.1": false, "::1": null, "192.0.2.7": true, "192.0.2.7/32": true}]})"));
  const auto& p = ids.get<schema::Account>()->user.credentials[0].value.password;
  EXPECT_EQ(p.credentialId, 1u);
  EXPECT_EQ(p.allowedIps.size(), 2u);
  SchemaType<schema::PasswordCredential> pc("PasswordCredential");
  EXPECT_EQ(pc.read(R"({"credentialId": "ba"})").credentialId, 32u);
  EXPECT_EQ(pc.read(R"({"credentialId": "K"})").credentialId, 10u);
  EXPECT_EQ(pc.read(R"({"credentialId": ""})").credentialId, 0u);
}

TEST(NestedReadersTest, CredentialPermissionsAndRoles) {
  SchemaType<schema::CredentialPermissions> t("CredentialPermissions");
  const Case cases[] = {
      {R"({"@type": "Inherit", "permissions": {"authenticate": true}})", ""},
      {R"(["Inherit"])", ""},
      {R"(["Inherit", {}])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"@type": "Disable"})", ""},
      {R"({"@type": "Disable", "permissions": {"noSuchPermission": true}})", "invalid map key: noSuchPermission"},
      {R"({"@type": "Disable", "permissions": {"ImapFetch": true}})", "invalid map key: ImapFetch"},
      {R"({"@type": "Disable", "permissions": ["imapFetch"]})",
       "invalid type: sequence, expected a map of string keys to booleans or nulls"},
      {R"({"@type": "Disable", "permissions": null})",
       "invalid type: null, expected a map of string keys to booleans or nulls"},
      {R"({"@type": "Disable", "permissions": {"imapFetch": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"@type": "disable"})", "unknown variant `disable`, expected one of `Inherit`, `Disable`, `Replace`"},
      {"{}", "missing field `@type`"},
      {"[]", "missing field `@type`"},
      {"true", "invalid type: boolean `true`, expected internally tagged enum CredentialPermissions"},
      {R"({"@type": 1})", "invalid type: integer `1`, expected variant identifier"},
  };
  check(t, cases);
  auto d = t.read(R"({"@type": "Disable", "permissions": {"scimAccess": true, "authenticate": true,
      "imapFetch": false, "noSuchPermission": null}})");
  EXPECT_EQ(d.disable.permissions, (std::vector<std::uint16_t>{0, 660}));
  EXPECT_EQ(t.read(R"(["Replace", {"imapFetch": true}])").replace.permissions, std::vector<std::uint16_t>{143});

  SchemaType<schema::CustomRoles> roles("CustomRoles");
  EXPECT_EQ(roles.read(R"({"roleIds": {"b": true, "a": true, "c": false}})").roleIds,
            (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(roles.read_error(R"({"roleIds": {"A": true}})"), "invalid map key: A");
  EXPECT_EQ(roles.read_error("5"), "invalid type: integer `5`, expected struct CustomRoles");
}

TEST(NestedReadersTest, ObjectListsOfExpressionBranches) {
  SchemaType<schema::Expression> t("Expression");
  const Case cases[] = {
      {R"({"match": {}})", ""},
      {R"({"match": []})", "invalid type: sequence, expected a map of string keys to values"},
      {R"({"match": {"4294967296": {}}})", "invalid integer key: 4294967296"},
      {R"({"match": {"-0": {}}})", "invalid integer key: -0"},
      {R"({"match": {"1.0": {}}})", "invalid integer key: 1.0"},
      {R"({"match": {"": {}}})", "invalid integer key: "},
      {R"({"match": {"0": {"if": null}}})", "invalid type: null, expected a string"},
      {R"({"match": {"0": 5}})", "invalid type: integer `5`, expected struct ExpressionMatch"},
      {R"({"match": {"0": ["a", "b", "c"]}})", "invalid length 3, expected fewer elements in array"},
  };
  check(t, cases);
  auto e = t.read(R"({"match": {"10": {"if": "a"}, "2": ["b", "c"], "+3": {}, "0003": {"then": "x"},
                                 "4294967295": []}})");
  ASSERT_EQ(e.match.size(), 4u);
  EXPECT_EQ(e.match[0].number, 2u);
  EXPECT_EQ(e.match[1].number, 3u);
  EXPECT_EQ(e.match[1].value.then_, "x");  // "0003" follows "+3"
  EXPECT_EQ(e.match[2].number, 10u);
  EXPECT_EQ(e.match[2].value.then_, "");
  EXPECT_EQ(e.match[3].number, 4294967295u);
}

TEST(NestedReadersTest, SecretTexts) {
  SchemaType<schema::SecretTextOptional> t("SecretTextOptional");
  const Case cases[] = {
      {R"({"@type": "None", "secret": "x"})", ""},
      {R"(["None", 1])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"@type": "text"})", "unknown variant `text`, expected one of `None`, `Text`, `EnvironmentVariable`, `File`"},
      {R"({"secret": "x", "@Type": "Text"})", "missing field `@type`"},
      {"{}", "missing field `@type`"},
      {"[]", "missing field `@type`"},
      {R"({"@type": "File", "filePath": null})", "invalid type: null, expected a string"},
      {R"({"@type": "File", "filePath": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"@type": 4})", "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {"null", "invalid type: null, expected internally tagged enum SecretTextOptional"},
      {R"("Text")", "invalid type: string \"Text\", expected internally tagged enum SecretTextOptional"},
  };
  check(t, cases);
  EXPECT_EQ(t.read(R"({"@type": "Text"})").variant, schema::SecretTextOptional::kText);
  auto file = t.read(R"({"@type": "File", "filePath": "/p", "variableName": "V"})");
  EXPECT_EQ(file.file.filePath, "/p");
  EXPECT_EQ(t.read(R"(["EnvironmentVariable", "V"])").environmentVariable.variableName, "V");
  EXPECT_EQ(t.read(R"({"@type": 1})").variant, schema::SecretTextOptional::kText);

  SchemaType<schema::SecretText> text("SecretText");
  const Case tags[] = {
      {R"({"@type": "EnvironmentVariable", "variableName": "V"})", ""},
      {R"({"@type": "environmentVariable"})",
       "unknown variant `environmentVariable`, expected one of `Text`, `EnvironmentVariable`, `File`"},
      {R"({"@type": 2})", ""},
      {R"({"@type": 3})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"@type": -1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"@type": true})", "invalid type: boolean `true`, expected variant identifier"},
  };
  check(text, tags);
  EXPECT_EQ(text.read(R"({"@type": 2})").variant, schema::SecretText::kFile);
}

TEST(NestedReadersTest, TraceValueTypeNames) {
  const auto& e = *desc::find_type("TraceValueType")->enumeration;
  EXPECT_EQ(e.values.size(), 11u);
  EXPECT_EQ(e.find("UTCDateTime"), 5);
  EXPECT_EQ(e.find("UtcDateTime"), -1);
  EXPECT_EQ(e.find("Null"), 10);
}

}  // namespace
}  // namespace v016::registry
