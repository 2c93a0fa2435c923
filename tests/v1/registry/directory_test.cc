// Directories: the stored form of the three back ends (fixed bytes both
// ways, missing, extra and malformed fields), the JSON form of Directory
// and DirectoryBootstrap, the validators, and the collector of stored
// directories.
#include <gtest/gtest.h>

#include <string>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/directory_collect.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/directory.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::Directory;
using v016::registry::testing::hex;

const ObjectType kKind = ObjectType(Directory::kKind);
const char* const kQueryLogin = "SELECT name, secret, description, type FROM accounts WHERE name = $1 AND active = true";

std::vector<std::uint8_t> bytes_of(std::initializer_list<std::string> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) {
    if (p.starts_with("'")) {
      out.insert(out.end(), p.begin() + 1, p.end());
    } else {
      const auto h = hex(p);
      out.insert(out.end(), h.begin(), h.end());
    }
  }
  return out;
}

Directory variant(std::uint16_t v) {
  Directory d;
  d.variant = v;
  return d;
}

std::optional<Directory> decode(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(kKind, bytes);
  if (!o) return std::nullopt;
  return *o->get<Directory>();
}

std::expected<Directory, std::string> read(const std::string& text) {
  auto o = json::deserialize_object(kKind, Json::parse(text));
  if (!o) return std::unexpected(o.error().text());
  return *o->get<Directory>();
}

ValidationErrors findings(const Directory& d) {
  ValidationErrors out;
  Object::from(d).validate(out);
  return out;
}

Property prop(const char* n) { return Property::parse(n).value(); }

TEST(DirectoryTest, KindNumberAndFlags) {
  EXPECT_EQ(kKind.id(), 29);
  EXPECT_EQ(kKind.flags(), 0x0008);
}

TEST(DirectoryTest, DefaultStoredFormsBothWays) {
  const auto sql = bytes_of({"00 03 BE 04 17 0B 0F 01 01", "09", "'name", "0D", "'secret", "09", "'type", "17",
                             "'description", "AD", std::string("'") + kQueryLogin, "AD",
                             std::string("'") + kQueryLogin, "67", "'SELECT member_of FROM group_members WHERE name = $1",
                             "55", "'SELECT address FROM emails WHERE name = $1"});
  ASSERT_EQ(sql.size(), 307u);
  EXPECT_EQ(Object::from(variant(Directory::kSql)).encode(), sql);
  EXPECT_EQ(decode(sql), variant(Directory::kSql));

  const auto oidc = bytes_of({"00 05 7A 00 25 15 00 00 01 01 25", "'preferred_username", "01 01 01 01 01"});
  ASSERT_EQ(oidc.size(), 34u);
  EXPECT_EQ(Object::from(variant(Directory::kOidc)).encode(), oidc);
  EXPECT_EQ(decode(oidc), variant(Directory::kOidc));

  const auto ldap = Object::from(variant(Directory::kLdap)).encode();
  ASSERT_GT(ldap.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(ldap.begin(), ldap.begin() + 2), hex("00 01"));
  EXPECT_EQ(std::vector<std::uint8_t>(ldap.begin() + 4, ldap.begin() + 8), hex("35 0D 18 01"));
  EXPECT_EQ(decode(ldap), variant(Directory::kLdap));
}

TEST(DirectoryTest, ShortBodyKeepsTheTwoByteLength) {
  Directory d = variant(Directory::kOidc);
  d.oidc.description = "0123456789";  // L = 40
  const auto bytes = Object::from(d).encode();
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 2, bytes.begin() + 4), hex("A2 00"));
}

TEST(DirectoryTest, MissingExtraAndMalformedStoredFields) {
  // Only the description: every other field at its default.
  EXPECT_EQ(decode(hex("00 01 12 00 03 0D 00 01")), variant(Directory::kLdap));

  // Ten fields and three bits: bindAuthentication false whatever the bitmap.
  auto ten = decode(bytes_of({"00 01 2E 00 15 07 1F 01 01 01 01 01 03 61 01"}));
  ASSERT_TRUE(ten);
  EXPECT_FALSE(ten->ldap.bindAuthentication);
  EXPECT_TRUE(ten->ldap.allowInvalidCerts);
  EXPECT_EQ(ten->ldap.bindDn, "a");
  EXPECT_FALSE(ten->ldap.memberTenantId);
  EXPECT_EQ(ten->ldap.filterMemberOf, "(&(objectClass=groupOfNames)(member=?))");

  // Surplus fields after the known ones are skipped.
  auto oidc = bytes_of({"00 05 7E 00 29 15 00 00 01 01 25", "'preferred_username", "01 01 01 01 01 07"});
  EXPECT_EQ(decode(oidc), variant(Directory::kOidc));

  const char* const corrupt[] = {
      "00 07 0A 00 03 01 01",                                                      // variant 3
      "01 05 0A 00 03 01 01",                                                      // format 1
      "00 05 02 00",                                                               // body length 0
      "00 05 7A 00 25 15 00 00 01 01",                                             // past the end
  };
  for (const char* c : corrupt) EXPECT_FALSE(decode(hex(c))) << c;
  auto bad_enum = bytes_of({"00 05 7A 00 25 15 00 00 01 01 25", "'preferred_username", "01 07 01 01 01"});
  EXPECT_FALSE(decode(bad_enum));
  auto bad_store = hex("00 03 12 00 05 01 00 01 09");  // description, store index 4
  EXPECT_FALSE(decode(bad_store));
}

TEST(DirectoryTest, EveryVariantAndStoreRoundTrips) {
  for (std::uint16_t s = 0; s < 4; ++s) {
    Directory d = variant(Directory::kSql);
    d.sql.store.variant = s;
    d.sql.store.sqlite.path = "/db";
    d.sql.store.postgreSql.host = "pg";
    d.sql.store.mySql.host = "my";
    d.sql.memberTenantId = 9;
    d.sql.queryMemberOf.reset();
    Directory only = variant(Directory::kSql);
    only.sql = d.sql;
    // Only the chosen store body is stored.
    if (s != 1) only.sql.store.postgreSql = {};
    if (s != 2) only.sql.store.mySql = {};
    if (s != 3) only.sql.store.sqlite = {};
    EXPECT_EQ(decode(Object::from(only).encode()), only) << s;
  }
  Directory o = variant(Directory::kOidc);
  o.oidc.trustedProvider = true;
  o.oidc.claimGroups = "groups";
  o.oidc.opaqueTokenValidation = schema::OidcOpaqueTokenValidation::introspection;
  o.oidc.introspectionClientSecret.variant = schema::SecretKeyOptional::kFile;
  o.oidc.introspectionClientSecret.file.filePath = "/s";
  EXPECT_EQ(decode(Object::from(o).encode()), o);
}

TEST(DirectoryTest, JsonReadsWithDefaultsAndValidates) {
  auto ldap = read(R"({"@type":"Ldap"})");
  ASSERT_TRUE(ldap);
  EXPECT_EQ(*ldap, variant(Directory::kLdap));
  EXPECT_EQ(ldap->ldap.filterRecipient.size(), 110u);
  EXPECT_EQ(findings(*ldap), (ValidationErrors{ValidationError::required(prop("description")),
                                               ValidationError::required(prop("baseDn"))}));
  auto sql = read(R"({"@type":"Sql"})");
  ASSERT_TRUE(sql);
  EXPECT_EQ(findings(*sql), (ValidationErrors{ValidationError::required(prop("description"))}));
  auto oidc = read(R"({"@type":"Oidc"})");
  ASSERT_TRUE(oidc);
  EXPECT_EQ(findings(*oidc), (ValidationErrors{ValidationError::required(prop("description")),
                                               ValidationError::required(prop("issuerUrl"))}));

  auto nulls = read(R"({"@type":"Ldap","bindDn":null,"filterMemberOf":null})");
  ASSERT_TRUE(nulls);
  EXPECT_FALSE(nulls->ldap.bindDn);
  EXPECT_FALSE(nulls->ldap.filterMemberOf);

  Directory d = variant(Directory::kLdap);
  d.ldap.description = "x";
  d.ldap.baseDn = "dc=x";
  d.ldap.bindDn = "";
  d.ldap.poolMaxConnections = 8193;
  d.ldap.attrEmail = {"", "mail"};
  EXPECT_EQ(findings(d), (ValidationErrors{ValidationError::required(prop("bindDn")),
                                           ValidationError::required(prop("attrEmail")),
                                           ValidationError::max_value(prop("poolMaxConnections"), 8192)}));
  d.ldap.bindDn.reset();
  d.ldap.attrEmail.clear();
  d.ldap.poolMaxConnections = 0;
  EXPECT_TRUE(findings(d).empty());
  d.ldap.poolMaxConnections = 8192;
  EXPECT_TRUE(findings(d).empty());
}

TEST(DirectoryTest, JsonErrorsAndBootstrap) {
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"@type":"ldap"})", "unknown variant `ldap`, expected one of `Ldap`, `Sql`, `Oidc`"},
      {R"({"@type":"Internal"})", "unknown variant `Internal`, expected one of `Ldap`, `Sql`, `Oidc`"},
      {R"({})", "missing field `@type`"},
      {R"([])", "missing field `@type`"},
      {R"(true)", "invalid type: boolean `true`, expected internally tagged enum Directory"},
  };
  for (const auto& c : cases) {
    auto r = read(c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
  const auto& bootstrap = *desc::find_type("DirectoryBootstrap");
  schema::DirectoryBootstrap b;
  b.variant = schema::DirectoryBootstrap::kSql;
  const engine::ReadContext ctx{0};
  EXPECT_FALSE(engine::read_json(bootstrap, Json::parse(R"({"@type":"Internal","url":"x"})"), &b, ctx));
  EXPECT_EQ(b.variant, schema::DirectoryBootstrap::kInternal);
  EXPECT_EQ(engine::write_json(bootstrap, &b), Json::parse(R"({"@type":"Internal"})"));
  auto e = engine::read_json(bootstrap, Json::parse(R"(["Internal",1])"), &b, ctx);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "invalid length 1, expected 0 elements in sequence");
  e = engine::read_json(bootstrap, Json::parse(R"({"@type":"x"})"), &b, ctx);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text(), "unknown variant `x`, expected one of `Internal`, `Ldap`, `Sql`, `Oidc`");
}

TEST(DirectoryTest, SqlBodyJsonRules) {
  auto absent = read(R"({"@type":"Sql","columnClass":null})");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->sql.columnClass);
  EXPECT_EQ(absent->sql.store.variant, schema::SqlAuthStore::kDefault);
  auto null_email = read(R"({"@type":"Sql","columnEmail":null})");
  EXPECT_EQ(null_email ? std::string("(read)") : null_email.error(), "invalid type: null, expected a string");
  auto twelve = read(R"(["Sql","d",{"@type":"Default"},"a","b",null,null,"q","r",null,null,null,"x"])");
  EXPECT_EQ(twelve ? std::string("(read)") : twelve.error(), "invalid length 12, expected 11 elements in sequence");
  EXPECT_EQ(desc::find_enum_value(*desc::find_type("DirectoryType")->enumeration, "Oidc"), 2);
  EXPECT_EQ(desc::find_enum_value(*desc::find_type("DirectoryBootstrapType")->enumeration, "Oidc"), 3);
}

TEST(DirectoryTest, JsonWriteReadsBack) {
  const Directory d = variant(Directory::kLdap);
  const auto json = Object::from(d).serialize();
  EXPECT_EQ(json.size(), 27u);
  EXPECT_EQ(json["filterMemberOf"], "(&(objectClass=groupOfNames)(member=?))");
  EXPECT_EQ(read(json.dump()), d);
}

TEST(DirectoryCollectTest, AppendsDecodedDirectoriesAndStopsOnBadValues) {
  using v1::directory::core::config::collect_directory;
  std::vector<v1::directory::core::config::CollectedDirectory> list;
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
