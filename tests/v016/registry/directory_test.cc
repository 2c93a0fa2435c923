// External directories beyond their case tables
// (tests/fixtures/registry/v016/types/directory*.toml): values JSON cannot
// give (sub-millisecond durations, unset ids, empty names) and the order of
// the generic value.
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

TEST(DirectoryTest, BootstrapSqlIsTheDefaultSqlDirectory) {
  SchemaType<DirectoryBootstrap> boot("DirectoryBootstrap");
  EXPECT_EQ(boot.read(R"({"@type": "Sql"})").sql, schema::SqlDirectory{});
}

TEST(DirectoryTest, PoolWaitKeepsWholeMilliseconds) {
  Directory ldap;
  ldap.ldap.poolTimeoutWait = types::Duration{2, 999999};
  EXPECT_EQ(directory().decode(directory().record(ldap))->ldap.poolTimeoutWait, (types::Duration{2, 0}));
}

TEST(DirectoryTest, FindingsOfValuesJsonCannotGive) {
  // An unset tenant id and an empty attribute name.
  const auto& t = directory();
  auto store = sql("");
  store.sql.store.variant = schema::SqlAuthStore::kSqlite;
  store.sql.columnClass = "";
  store.sql.memberTenantId = types::kUnsetId;
  EXPECT_EQ(t.findings(store),
            (std::vector<std::string>{"Property 'description' is required", "Property 'path' is required",
                                      "Property 'columnClass' is required", "Property 'memberTenantId' is required"}));
  Directory ldap;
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
