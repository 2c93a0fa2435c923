// Secrets that an owned settings object would make the server read from its
// environment or its file system: the check over the object, and its place
// in the validation of a registry insert.
#include <gtest/gtest.h>

#include "v1/registry/object.h"
#include "v1/registry/schema/directory.h"
#include "v1/registry/schema/dkim_signature.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/registry/registry.h"

namespace v1::store::registry {
namespace {

using v1::registry::Object;
using v1::registry::Property;
using v1::registry::ValidationError;
using v1::registry::ValidationErrors;
using v1::registry::schema::Directory;
using v1::registry::schema::DkimSignature;
using v1::registry::schema::PostgreSqlSettings;
using v1::registry::schema::SecretKeyOptional;
using v1::registry::schema::SecretText;
using v1::registry::schema::SqlAuthStore;

Property prop(std::string_view name) { return *Property::parse(name); }

SecretKeyOptional secret_key(std::uint16_t variant) {
  SecretKeyOptional s;
  s.variant = variant;
  s.value.secret = "pw";
  s.environmentVariable.variableName = "LDAP_PASSWORD";
  s.file.filePath = "/etc/tarnwick/ldap.secret";
  return s;
}

Directory ldap(std::uint16_t secret_variant) {
  Directory d;
  d.variant = Directory::kLdap;
  d.ldap.description = "corporate";
  d.ldap.baseDn = "dc=example,dc=org";
  d.ldap.bindSecret = secret_key(secret_variant);
  return d;
}

ValidationErrors check(const Object& object) {
  ValidationErrors out;
  object.check_secret_sources(out);
  return out;
}

TEST(SecretSourcesTest, EnvironmentAndFileSecretsAreReportedUnderTheirProperty) {
  struct Case {
    std::uint16_t variant;
    ValidationErrors expected;
  };
  const Case cases[] = {
      {SecretKeyOptional::kNone, {}},
      {SecretKeyOptional::kValue, {}},
      {SecretKeyOptional::kEnvironmentVariable, {ValidationError::invalid(prop("bindSecret"), "EnvironmentVariable")}},
      {SecretKeyOptional::kFile, {ValidationError::invalid(prop("bindSecret"), "File")}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(Object::from(ldap(c.variant))), c.expected) << c.variant;

  DkimSignature dkim;
  dkim.variant = DkimSignature::kDkim1RsaSha256;
  dkim.dkim1RsaSha256.privateKey.variant = SecretText::kFile;
  EXPECT_EQ(check(Object::from(dkim)), ValidationErrors{ValidationError::invalid(prop("privateKey"), "File")});
  dkim.dkim1RsaSha256.privateKey.variant = SecretText::kText;
  EXPECT_EQ(check(Object::from(dkim)), ValidationErrors{});
}

TEST(SecretSourcesTest, SecretsInsideNestedSettingsAreFound) {
  // An SQL directory whose PostgreSQL store reads its password from a file
  // and whose read replica reads it from the environment.
  Directory d;
  d.variant = Directory::kSql;
  d.sql.store.variant = SqlAuthStore::kPostgreSql;
  d.sql.store.postgreSql.authSecret = secret_key(SecretKeyOptional::kFile);
  PostgreSqlSettings replica;
  replica.authSecret = secret_key(SecretKeyOptional::kEnvironmentVariable);
  d.sql.store.postgreSql.readReplicas.push_back({3, replica});
  EXPECT_EQ(check(Object::from(d)),
            (ValidationErrors{ValidationError::invalid(prop("authSecret"), "EnvironmentVariable"),
                              ValidationError::invalid(prop("authSecret"), "File")}));
}

class SecretSourcesInsertTest : public ::testing::Test {
 protected:
  SecretSourcesInsertTest() : registry_(Store(EphemeralStore::create()), Registry::Settings{}) {}

  WriteResult insert(const Directory& d) {
    const Object object = Object::from(d);
    auto r = registry_.write(InsertOp{std::nullopt, &object});
    EXPECT_TRUE(r) << r.error().to_string();
    return r ? std::move(*r) : WriteResult::simple(WriteResult::Kind::NotSupported);
  }

  Registry registry_;
};

TEST_F(SecretSourcesInsertTest, ATenantsObjectMayNotReadSecretsFromTheServer) {
  Directory owned = ldap(SecretKeyOptional::kEnvironmentVariable);
  owned.ldap.memberTenantId = 5;
  owned.ldap.description.clear();  // the validator's own finding stays
  auto r = insert(owned);
  ASSERT_EQ(r.kind, WriteResult::Kind::ValidationError) << r.to_string();
  EXPECT_EQ(r.errors, (ValidationErrors{ValidationError::required(prop("description")),
                                        ValidationError::invalid(prop("bindSecret"), "EnvironmentVariable")}));
}

TEST_F(SecretSourcesInsertTest, ServerWideObjectsAndValueSecretsAreAccepted) {
  EXPECT_TRUE(insert(ldap(SecretKeyOptional::kFile)).is_success());
  // A tenant's object with its secret given as a value passes this check
  // and goes on to the reference checks: the tenant must exist.
  Directory owned = ldap(SecretKeyOptional::kValue);
  owned.ldap.memberTenantId = 5;
  EXPECT_EQ(insert(owned).kind, WriteResult::Kind::InvalidForeignKey);
}

}  // namespace
}  // namespace v1::store::registry
