#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::AcmeProvider;

const char* kAcme = "AcmeProvider";

TEST(AcmeProviderTest, EmptyObjectTakesDefaults) {
  auto o = read(kAcme, "{}");
  const auto& r = *o.get<AcmeProvider>();
  EXPECT_EQ(r.challengeType, schema::AcmeChallengeType::TlsAlpn01);
  EXPECT_TRUE(r.contact.empty());
  EXPECT_FALSE(r.directory.empty());
  EXPECT_EQ(r.renewBefore, schema::AcmeRenewBefore::R23);
  EXPECT_EQ(r.maxRetries, 10);
  EXPECT_FALSE(r.memberTenantId);
  EXPECT_FALSE(r.preferredChain);
  EXPECT_FALSE(r.reuseKey);
  EXPECT_EQ(findings(o), (std::vector<std::string>{"Property 'contact' is below minimum length of 1",
                                                   "Property 'accountKey' is required",
                                                   "Property 'accountUri' is required"}));
}

TEST(AcmeProviderTest, ReadErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"challengeType": "TLSALPN01"})", "unknown variant `TLSALPN01`, there are no variants"},
      {R"({"renewBefore": "R13"})", "unknown variant `R13`, there are no variants"},
      {R"({"challengeType": 0})", "invalid type: integer `0`, expected variant identifier"},
      {R"({"contact": {"  ": true}})", "invalid map key:   "},
      {R"({"contact": ["a"]})", "invalid type: sequence, expected a map of string keys to booleans or nulls"},
      {R"({"maxRetries": 1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"maxRetries": 18446744073709551615})",
       "invalid value: integer `18446744073709551615`, expected i64"},
      {R"({"memberTenantId": "!"})", "invalid JMAP ID"},
      {R"({"reuseKey": null})", "invalid type: null, expected a boolean"},
      {R"(["Dns01", {}, "d", "k", "u", "R12", 1, null, null, false, 11])",
       "invalid length 11, expected fewer elements in array"},
      {"[1,2,3,4,5,6,7,8,9,10,11]", "invalid type: integer `1`, expected variant identifier"},
      {"null", "invalid type: null, expected struct AcmeProvider"},
  };
  for (auto [json, error] : cases) EXPECT_EQ(read_error(kAcme, json), error) << json;
}

TEST(AcmeProviderTest, ReadValues) {
  auto contact = read(kAcme, R"({"contact": {"ops": true, " ops ": true, "admin": false}})");
  EXPECT_EQ(contact.get<AcmeProvider>()->contact, std::vector<std::string>{"ops"});
  EXPECT_EQ(read(kAcme, R"({"memberTenantId": ""})").get<AcmeProvider>()->memberTenantId, 0u);
  EXPECT_FALSE(read(kAcme, R"({"memberTenantId": null})").get<AcmeProvider>()->memberTenantId);
  EXPECT_EQ(read(kAcme, R"({"maxRetries": -1})").get<AcmeProvider>()->maxRetries, -1);
  EXPECT_EQ(read(kAcme, R"({"accountKey": "k", "eabKeyId": "x", "eabHmacKey": "y", "id": 3})"),
            read(kAcme, R"({"accountKey": "k"})"));
  auto arr = read(kAcme, R"(["Dns01", {"a@b": true}, "https://d"])");
  const auto& r = *arr.get<AcmeProvider>();
  EXPECT_EQ(r.challengeType, schema::AcmeChallengeType::Dns01);
  EXPECT_EQ(r.contact, std::vector<std::string>{"a@b"});
  EXPECT_EQ(r.directory, "https://d");
  EXPECT_EQ(r.maxRetries, 10);
  auto chain = read(kAcme, R"({"contact": {"a": true}, "accountKey": "k", "accountUri": "u", "preferredChain": ""})");
  EXPECT_EQ(findings(chain), std::vector<std::string>{"Property 'preferredChain' is required"});
}

TEST(AcmeProviderTest, StoredFormBothWays) {
  auto o = read(kAcme, R"({"challengeType": "Dns01", "contact": {"a": true}, "directory": "d",
      "accountKey": "k", "accountUri": "u", "renewBefore": "R34", "preferredChain": "p", "reuseKey": true})");
  const char* bytes = "02 02 01 01 61 01 64 01 6B 01 75 02 0A 00 01 01 70 01";
  EXPECT_EQ(o.encode(), hex(bytes));
  EXPECT_EQ(decode(kAcme, bytes), o);

  auto neg = read(kAcme, R"({"maxRetries": -1, "memberTenantId": "b"})");
  auto enc = neg.encode();
  EXPECT_EQ(std::vector<std::uint8_t>(enc.end() - 14, enc.end()),
            hex("FF FF FF FF FF FF FF FF FF 01 01 01 00 00"));
  EXPECT_EQ(*pickle::decode_object(neg.kind(), enc), neg);
}

TEST(AcmeProviderTest, OlderRevisionsAndCorruption) {
  // Revision 0 ends after memberTenantId.
  auto r0 = decode(kAcme, "00 00 00 00 00 00 01 0A 00");
  EXPECT_FALSE(r0.get<AcmeProvider>()->preferredChain);
  EXPECT_FALSE(r0.get<AcmeProvider>()->reuseKey);
  EXPECT_FALSE(decodes(kAcme, "02 00 00 00 00 00 01 0A 00"));
  EXPECT_TRUE(decodes(kAcme, "01 00 00 00 00 00 01 0A 00 00"));
  EXPECT_TRUE(decodes(kAcme, "02 00 00 00 00 00 01 0A 00 00 01 77 77"));
  EXPECT_FALSE(decodes(kAcme, "02 00 00 00 00 00 01 0A 00 00 02"));
  EXPECT_FALSE(decodes(kAcme, "02 04 00 00 00 00 01 0A 00 00 00"));
  EXPECT_FALSE(decodes(kAcme, "02 80 80 81 00 00 00 00 01 0A 00 00 00"));
}

TEST(AcmeProviderTest, GenericValue) {
  auto o = read(kAcme, R"({"contact": {"a": true}, "accountKey": "key"})");
  auto v = value_json(o);
  EXPECT_TRUE(v["memberTenantId"].is_null());
  EXPECT_TRUE(v["preferredChain"].is_null());
  EXPECT_EQ(v["accountKey"], "key");
  EXPECT_EQ(v["contact"], parse(R"({"a": true})"));
  EXPECT_EQ(v["renewBefore"], "R23");
  EXPECT_EQ(v.size(), 10u);
  if (!include_secrets()) {
    EXPECT_EQ(masked_value_json(o)["accountKey"], "****");
  }
  auto neg = value_json(read(kAcme, R"({"maxRetries": -1, "memberTenantId": "ba"})"));
  EXPECT_EQ(neg["maxRetries"], -1);
  EXPECT_EQ(neg["memberTenantId"], "ba");
}

}  // namespace
}  // namespace v016::registry
