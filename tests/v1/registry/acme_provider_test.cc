// The AcmeProvider kind beyond its case table
// (tests/fixtures/registry/v1/acme_provider.toml): kind number and flags, the
// stored header, validation of values JSON cannot give, set order and the
// index entries.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/acme_provider.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::AcmeProvider;
using support::hex;

const ObjectType kKindAcmeProvider = ObjectType(AcmeProvider::kKind);

std::expected<AcmeProvider, ReadError> read(const Json& json) {
  auto o = json::deserialize_object(kKindAcmeProvider, json);
  if (!o) return std::unexpected(o.error());
  return *o->get<AcmeProvider>();
}

// HTTP-01, one contact, directory "d", key "k", account "u", tenant 5,
// key reused, description "x".
AcmeProvider sample() {
  AcmeProvider p;
  p.challengeType = schema::AcmeChallengeType::Http01;
  p.contact = {"a@b.c"};
  p.directory = "d";
  p.accountKey = "k";
  p.accountUri = "u";
  p.memberTenantId = 5;
  p.reuseKey = true;
  p.description = "x";
  return p;
}

TEST(AcmeProviderTest, KindNumberAndFlags) {
  EXPECT_EQ(kKindAcmeProvider.id(), 3);
  EXPECT_EQ(kKindAcmeProvider.flags(), 0x0008);
}

TEST(AcmeProviderTest, HeaderOfAnUncompressedValue) {
  AcmeProvider p;
  p.accountHashPrefix = "h";
  p.preferredChain = "c";
  const auto bytes = Object::from(p).encode();
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1), hex("00"));
  EXPECT_EQ(bytes[3], 0x1B);
  EXPECT_EQ(bytes[4], 0x09);
  EXPECT_EQ(bytes[5], 0x05);  // bits 0 and 2
}

TEST(AcmeProviderTest, EveryRequiredRuleInOrder) {
  AcmeProvider p = sample();
  p.contact = {"a", ""};
  p.directory = "";
  p.accountHashPrefix = "";
  p.issuerDomainNames = {""};
  p.caaIdentities = {"", ""};
  p.memberTenantId = ~std::uint64_t{0};
  p.preferredChain = "";
  ValidationErrors errors;
  EXPECT_FALSE(Object::from(p).validate(errors));
  std::vector<std::string> names;
  for (const auto& e : errors) {
    EXPECT_EQ(e.kind, ValidationError::Kind::Required);
    names.emplace_back(e.property.as_str());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"contact", "directory", "accountHashPrefix", "issuerDomainNames",
                                             "caaIdentities", "caaIdentities", "memberTenantId",
                                             "preferredChain"}));
}

TEST(AcmeProviderTest, SetsKeepTheOrderOfTheirTrimmedKeys) {
  auto p = read(Json::parse(R"({"contact": {" b@x ": true, "a@x": true, "c@x": false, "d@x": null}})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->contact, (std::vector<std::string>{"b@x", "a@x"}));
}

}  // namespace
}  // namespace v1::registry

namespace v1::registry {
namespace {

TEST(AcmeProviderKeysTest, WordsOfContactsDirectoryAndDescriptionAndTheTenant) {
  schema::AcmeProvider p;
  p.contact = {"Admin@Example.org"};
  p.directory = "https://ca.test/dir";
  p.description = "Main CA";
  p.memberTenantId = 5;
  const Object object = Object::from(p);
  IndexKeySet keys;
  object.index_keys(keys);
  IndexKeySet expected;
  const Property text = Property::parse("text").value();
  for (const char* w : {"admin", "example", "org", "https", "ca", "test", "dir", "main"})
    expected.insert(IndexEntry::indexed(text, IndexValue::text(w)));
  expected.insert(IndexEntry::foreign_key(ObjectType::parse("Tenant").value(), 5));
  expected.insert(IndexEntry::indexed(Property::parse("memberTenantId").value(), IndexValue::u64(5)));
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(object.tenant_id(), 5u);
  p.memberTenantId.reset();
  EXPECT_FALSE(Object::from(p).tenant_id());
}

}  // namespace
}  // namespace v1::registry
