// Directories beyond their case tables (tests/fixtures/registry/v1/directory.toml
// and types/directory_bootstrap.toml): the kind's number, null optionals,
// validation of values JSON cannot give, the type enumerations, and the
// collector of stored directories.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/directory_collect.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/directory.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Directory;
using support::hex;

const ObjectType kDirectoryKind = ObjectType(Directory::kKind);

Directory variant(std::uint16_t v) {
  Directory d;
  d.variant = v;
  return d;
}

std::expected<Directory, std::string> read_directory(const std::string& text) {
  auto o = json::deserialize_object(kDirectoryKind, Json::parse(text));
  if (!o) return std::unexpected(o.error().text());
  return *o->get<Directory>();
}

ValidationErrors findings(const Directory& d) {
  ValidationErrors out;
  Object::from(d).validate(out);
  return out;
}

Property prop_directory(const char* n) { return Property::parse(n).value(); }

TEST(DirectoryTest, KindNumberAndFlags) {
  EXPECT_EQ(kDirectoryKind.id(), 29);
  EXPECT_EQ(kDirectoryKind.flags(), 0x0008);
}

TEST(DirectoryTest, NullOptionalsAndValuesJsonCannotGive) {
  auto nulls = read_directory(R"({"@type":"Ldap","bindDn":null,"filterMemberOf":null})");
  ASSERT_TRUE(nulls);
  EXPECT_FALSE(nulls->ldap.bindDn);
  EXPECT_FALSE(nulls->ldap.filterMemberOf);

  // An empty attribute name (JSON refuses a blank key).
  Directory d = variant(Directory::kLdap);
  d.ldap.description = "x";
  d.ldap.baseDn = "dc=x";
  d.ldap.bindDn = "";
  d.ldap.poolMaxConnections = 8193;
  d.ldap.attrEmail = {"", "mail"};
  EXPECT_EQ(findings(d), (ValidationErrors{ValidationError::required(prop_directory("bindDn")),
                                           ValidationError::required(prop_directory("attrEmail")),
                                           ValidationError::max_value(prop_directory("poolMaxConnections"), 8192)}));
  d.ldap.bindDn.reset();
  d.ldap.attrEmail.clear();
  d.ldap.poolMaxConnections = 0;
  EXPECT_TRUE(findings(d).empty());
  d.ldap.poolMaxConnections = 8192;
  EXPECT_TRUE(findings(d).empty());
}

TEST(DirectoryTest, SqlBodyJsonRules) {
  auto absent = read_directory(R"({"@type":"Sql","columnClass":null})");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->sql.columnClass);
  EXPECT_EQ(absent->sql.store.variant, schema::SqlAuthStore::kDefault);
  EXPECT_EQ(desc::find_enum_value(*desc::find_type("DirectoryType")->enumeration, "Oidc"), 2);
  EXPECT_EQ(desc::find_enum_value(*desc::find_type("DirectoryBootstrapType")->enumeration, "Oidc"), 3);
}

TEST(DirectoryCollectTest, AppendsDecodedDirectoriesAndStopsOnBadValues) {
  using v1::registry::collect_directory;
  std::vector<v1::registry::CollectedDirectory> list;
  const auto bytes = Object::from(variant(Directory::kOidc)).encode();
  EXPECT_TRUE(collect_directory(list, 7, 29, 0xABCD, bytes));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, 7u);
  EXPECT_EQ(list[0].object_type, 29);
  EXPECT_EQ(list[0].hash, 0xABCDu);
  EXPECT_EQ(list[0].directory, variant(Directory::kOidc));
  EXPECT_FALSE(collect_directory(list, 8, 29, 1, hex("00 07 0A 00 03 01 01")));
  EXPECT_FALSE(collect_directory(list, 8, 29, 1, {}));
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace v1::registry
