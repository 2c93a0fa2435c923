// The AcmeProvider kind: JSON form, stored bytes (both ways), validation.
#include <gtest/gtest.h>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/acme_provider.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::AcmeProvider;
using v016::registry::testing::hex;

const ObjectType kKind = ObjectType(AcmeProvider::kKind);

std::expected<AcmeProvider, ReadError> read(const Json& json) {
  auto o = json::deserialize_object(kKind, json);
  if (!o) return std::unexpected(o.error());
  return *o->get<AcmeProvider>();
}

std::optional<AcmeProvider> decode(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(kKind, bytes);
  if (!o) return std::nullopt;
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
const char* const kSampleBytes = "00 5E 00 1B 09 0A 07 03 0B 61 40 62 2E 63 03 64 03 6B 03 75 01 01 03 0B 03 78";

TEST(AcmeProviderTest, KindNumberAndFlags) {
  EXPECT_EQ(kKind.id(), 3);
  EXPECT_EQ(kKind.flags(), 0x0008);
}

TEST(AcmeProviderTest, StoredBytesBothWays) {
  EXPECT_EQ(Object::from(sample()).encode(), hex(kSampleBytes));
  EXPECT_EQ(decode(hex(kSampleBytes)), sample());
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

TEST(AcmeProviderTest, EmptyObjectReadsAsTheDefaultAndFailsValidationInOrder) {
  auto p = read(Json::object());
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, AcmeProvider{});
  EXPECT_EQ(p->challengeType, schema::AcmeChallengeType::TlsAlpn01);
  EXPECT_EQ(p->renewBefore, schema::AcmeRenewBefore::R23);
  EXPECT_FALSE(p->directory.empty());
  ValidationErrors errors;
  EXPECT_FALSE(Object::from(*p).validate(errors));
  const ValidationErrors expected{
      ValidationError::min_length(Property::parse("contact").value(), 1),
      ValidationError::required(Property::parse("accountKey").value()),
      ValidationError::required(Property::parse("accountUri").value()),
      ValidationError::required(Property::parse("description").value()),
  };
  EXPECT_EQ(errors, expected);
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

TEST(AcmeProviderTest, SetsAreReadFromObjectsOfTrueKeys) {
  auto p = read(Json::parse(R"({"contact": {" b@x ": true, "a@x": true, "c@x": false, "d@x": null}})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->contact, (std::vector<std::string>{"b@x", "a@x"}));
  auto dup = read(Json::parse(R"({"contact": {" a@x": true, "a@x": true}})"));
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->contact, (std::vector<std::string>{"a@x"}));
  auto blank = read(Json::parse(R"({"contact": {"  ": true}})"));
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().text(), "invalid map key:   ");
  auto skipped = read(Json::parse(R"({"contact": {"  ": false}})"));
  ASSERT_TRUE(skipped);
  EXPECT_TRUE(skipped->contact.empty());
}

TEST(AcmeProviderTest, ReaderErrors) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"challengeType": "tls-alpn-01"})", "unknown variant `tls-alpn-01`, there are no variants"},
      {R"({"challengeType": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"contact": null})", "invalid type: null, expected a map of string keys to booleans or nulls"},
      {R"({"memberTenantId": ""})", "invalid JMAP ID"},
      {R"({"memberTenantId": "qaaaaaaaaaaaa"})", "invalid JMAP ID"},
      {R"({"memberTenantId": "B"})", "invalid JMAP ID"},
      {R"({"memberTenantId": 5})", "invalid type: integer `5`, expected a borrowed string"},
      {R"({"reuseKey": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"(["Http01", {}, "d", "k", "u", null, {}, {}, "R23", null, null, true, "x", 1])",
       "invalid length 14, expected fewer elements in array"},
      {R"(7)", "invalid type: integer `7`, expected struct AcmeProvider"},
  };
  for (const auto& c : cases) {
    auto r = read(Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error().text(), c.message) << c.json;
  }
}

TEST(AcmeProviderTest, IgnoredKeysAndTheWrittenForm) {
  auto p = read(Json::parse(R"({"eabKeyId": "k", "eabHmacKey": "h", "@type": "x", "id": "b"})"));
  ASSERT_TRUE(p);
  const Json out = Object::from(*p).serialize();
  EXPECT_EQ(out.size(), 13u);
  EXPECT_FALSE(out.contains("eabKeyId"));
  EXPECT_TRUE(out["accountHashPrefix"].is_null());
  EXPECT_TRUE(out["memberTenantId"].is_null());
  EXPECT_TRUE(out["preferredChain"].is_null());
  EXPECT_EQ(out["contact"], Json::object());
  const Json filled = Object::from(sample()).serialize();
  EXPECT_EQ(filled["memberTenantId"], "f");
  EXPECT_EQ(filled["contact"], Json::parse(R"({"a@b.c": true})"));
  EXPECT_EQ(filled["challengeType"], "Http01");
}

TEST(AcmeProviderTest, ArrayFormFollowsTheDeclarationOrder) {
  auto p = read(Json::parse(
      R"(["Http01", {"a@b.c": true}, "d", "k", "u", null, {}, {}, "R23", "f", null, true, "x"])"));
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(*p, sample());
}

TEST(AcmeProviderTest, StoredValuesWithFewerOrMoreFields) {
  // Twelve fields: no description.
  auto twelve = decode(hex("00 56 00 19 09 0A 07 03 0B 61 40 62 2E 63 03 64 03 6B 03 75 01 01 03 0B"));
  ASSERT_TRUE(twelve);
  EXPECT_EQ(twelve->description, "");
  EXPECT_TRUE(twelve->reuseKey);
  // Eleven fields: reuseKey false though bit 3 is set.
  auto eleven = decode(hex("00 56 00 17 09 0A 07 03 0B 61 40 62 2E 63 03 64 03 6B 03 75 01 01 03 0B"));
  ASSERT_TRUE(eleven);
  EXPECT_FALSE(eleven->reuseKey);
  // Fourteen fields: the fourteenth is skipped.
  auto fourteen = decode(hex("00 66 00 1D 09 0A 07 03 0B 61 40 62 2E 63 03 64 03 6B 03 75 01 01 03 0B 03 78 03 79"));
  ASSERT_TRUE(fourteen);
  EXPECT_EQ(*fourteen, sample());
}

TEST(AcmeProviderTest, EnumerationIndexOutOfRangeIsCorrupt) {
  EXPECT_FALSE(decode(hex("00 5E 00 1B 09 0A 09 03 0B 61 40 62 2E 63 03 64 03 6B 03 75 01 01 03 0B 03 78")));
  EXPECT_FALSE(decode(hex("00 5E 00 1B 09 0A 07 03 0B 61 40 62 2E 63 03 64 03 6B 03 75 01 01 09 0B 03 78")));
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
