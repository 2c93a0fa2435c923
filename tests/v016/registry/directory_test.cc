// External directories: the Directory and DirectoryBootstrap unions with
// their LDAP, SQL and OpenID Connect bodies; JSON form, stored records,
// validation and generic value.
#include <gtest/gtest.h>

#include "type_test_util.h"
#include "v016/registry/schema/directory.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Directory;
using schema::DirectoryBootstrap;

const SchemaType<Directory>& directory() {
  static const SchemaType<Directory> t("Directory");
  return t;
}

Directory sql(std::string description) {
  Directory d;
  d.variant = Directory::kSql;
  d.sql.description = std::move(description);
  return d;
}

TEST(DirectoryTest, JsonForm) {
  const auto& t = directory();
  auto s = t.read(R"({"@type": "Sql", "description": "Accounts", "columnClass": null, "unknown": [1]})");
  EXPECT_EQ(s.variant, Directory::kSql);
  EXPECT_EQ(s.sql.description, "Accounts");
  EXPECT_FALSE(s.sql.columnClass);
  EXPECT_EQ(s.sql.columnDescription, "description");
  EXPECT_EQ(s.sql.queryLogin.size(), 68u);
  EXPECT_EQ(s.sql.queryRecipient.size(), 86u);
  EXPECT_EQ(s.sql.queryMemberOf->size(), 51u);
  EXPECT_EQ(s.sql.queryEmailAliases->size(), 42u);
  EXPECT_EQ(s.sql.store.variant, schema::SqlAuthStore::kDefault);
  const char* names = "expected one of `Ldap`, `Sql`, `Oidc`";
  EXPECT_EQ(t.read_error(R"({"@type": "sql"})"), std::string("unknown variant `sql`, ") + names);
  EXPECT_EQ(t.read_error(R"({"@type": "Internal"})"), std::string("unknown variant `Internal`, ") + names);
  EXPECT_EQ(t.read_error(R"({"description": "x"})"), "missing field `@type`");
  EXPECT_EQ(t.read_error(R"({"@type": 1})"), "invalid type: integer `1`, expected variant identifier");
  EXPECT_EQ(t.read_error(R"("Ldap")"), "invalid type: string \"Ldap\", expected internally tagged enum Directory");
  EXPECT_EQ(t.read_error("[]"), "missing field `@type`");
  EXPECT_EQ(t.read(R"(["Oidc", "d", "https://i", null, {"openid": true}, "sub"])"),
            t.read(R"({"@type": "Oidc", "description": "d", "issuerUrl": "https://i",
                       "requireScopes": {"openid": true}, "claimUsername": "sub"})"));
  auto ldap = t.read(R"({"@type": "Ldap", "timeout": 1500, "filterMemberOf": null})");
  EXPECT_EQ(ldap.ldap.timeout, (types::Duration{1, 500000000}));
  EXPECT_FALSE(ldap.ldap.filterMemberOf);
  EXPECT_EQ(ldap.ldap.url, "ldap://localhost:389");
  EXPECT_EQ(t.read_error(R"({"@type": "Ldap", "useTls": null})"), "invalid type: null, expected a boolean");
  auto pg = t.read(R"({"@type": "Sql", "store": {"@type": "PostgreSql", "host": "p"}})");
  EXPECT_EQ(pg.sql.store.variant, schema::SqlAuthStore::kPostgreSql);
  EXPECT_EQ(pg.sql.store.postgreSql.port, 5432u);

  SchemaType<DirectoryBootstrap> boot("DirectoryBootstrap");
  EXPECT_EQ(boot.read(R"({"@type": "Internal", "description": 5, "x": [null]})").variant, DirectoryBootstrap::kInternal);
  EXPECT_EQ(boot.read_error(R"(["Internal", 1])"), "invalid length 1, expected 0 elements in sequence");
  EXPECT_EQ(boot.read_error(R"({"@type": "internal"})"),
            "unknown variant `internal`, expected one of `Internal`, `Ldap`, `Sql`, `Oidc`");
  EXPECT_EQ(boot.read_error("5"), "invalid type: integer `5`, expected internally tagged enum DirectoryBootstrap");
  EXPECT_EQ(boot.read(R"({"@type": "Sql"})").sql, schema::SqlDirectory{});
}

TEST(DirectoryTest, StoredRecords) {
  const auto& t = directory();
  const auto s = sql("Accounts");
  const auto record = t.record(s);
  ASSERT_EQ(record[0], 0x00);
  ASSERT_EQ(record[1], 0x01);
  EXPECT_EQ(*t.decode(record), s);
  // Store index 0 has no payload: the column name follows it at once.
  EXPECT_EQ(record[2], 8);  // "Accounts"
  EXPECT_EQ(record[11], 0x00);
  EXPECT_EQ(record[12], 4);  // "name"
  auto three = record;
  three[1] = 0x03;
  EXPECT_FALSE(t.decode(three));
  std::vector<std::uint8_t> two_byte_index = {0x00, 0x81, 0x00};
  two_byte_index.insert(two_byte_index.end(), record.begin() + 2, record.end());
  EXPECT_EQ(*t.decode(two_byte_index), s);
  auto bad_store = record;
  bad_store[11] = 0x04;
  EXPECT_FALSE(t.decode(bad_store));

  Directory ldap;
  ldap.ldap.memberTenantId = 7;
  const auto l = t.record(ldap);
  EXPECT_EQ(*t.decode(l), ldap);
  // 00 00, description, url (20 bytes), timeout (3), allowInvalidCerts, useTls, baseDn, bindDn marker.
  auto tls = l;
  tls[28] = 0x02;
  EXPECT_FALSE(t.decode(tls));
  auto bind = l;
  bind[30] = 0x02;
  EXPECT_FALSE(t.decode(bind));
  EXPECT_FALSE(t.decode(std::span(l).first(l.size() - 2)));  // ends before memberTenantId's id

  Directory oidc;
  oidc.variant = Directory::kOidc;
  oidc.oidc.requireScopes = {"openid", "email"};
  oidc.oidc.requireAudience = "aud";
  EXPECT_EQ(*t.decode(t.record(oidc)), oidc);
  auto sub = oidc;
  sub.variant = Directory::kLdap;
  sub.ldap.poolTimeoutWait = types::Duration{2, 999999};
  EXPECT_EQ(t.decode(t.record(sub))->ldap.poolTimeoutWait, (types::Duration{2, 0}));
}

TEST(DirectoryTest, Validation) {
  const auto& t = directory();
  EXPECT_EQ(t.findings(Directory{}),
            (std::vector<std::string>{"Property 'description' is required", "Property 'baseDn' is required"}));
  EXPECT_EQ(t.findings(sql("")), std::vector<std::string>{"Property 'description' is required"});
  auto store = sql("");
  store.sql.store.variant = schema::SqlAuthStore::kSqlite;
  store.sql.columnClass = "";
  store.sql.memberTenantId = types::kUnsetId;
  EXPECT_EQ(t.findings(store),
            (std::vector<std::string>{"Property 'description' is required", "Property 'path' is required",
                                      "Property 'columnClass' is required", "Property 'memberTenantId' is required"}));
  auto ldap = t.read(R"({"@type": "Ldap", "description": "d", "baseDn": "b", "bindDn": "",
      "bindSecret": {"@type": "Value", "secret": ""}, "filterLogin": "", "poolMaxConnections": 8193})");
  EXPECT_EQ(t.findings(ldap), (std::vector<std::string>{
                                  "Property 'bindDn' is required", "Property 'secret' is required",
                                  "Property 'filterLogin' is required",
                                  "Property 'poolMaxConnections' exceeds maximum value of 8192"}));
  ldap.ldap = schema::LdapDirectory{};
  ldap.ldap.description = ldap.ldap.baseDn = "x";
  ldap.ldap.poolMaxConnections = 0;
  ldap.ldap.attrEmail = {"mail", ""};
  EXPECT_EQ(t.findings(ldap), std::vector<std::string>{"Property 'attrEmail' is required"});
}

TEST(DirectoryTest, GenericValue) {
  const auto& t = directory();
  Directory oidc;
  oidc.variant = Directory::kOidc;
  auto v = engine::to_value(t.type(), &oidc);
  const auto& entries = *v.as_object();
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[8].first.text(), "memberTenantId");
  EXPECT_EQ(entries.back().first.text(), "@type");
  EXPECT_EQ(v.to_json()["@type"], "Oidc");
  EXPECT_EQ(v.to_json()["claimName"], "name");
}

}  // namespace
}  // namespace v016::registry
