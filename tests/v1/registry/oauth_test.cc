// OAuth clients and grants beyond their case tables
// (tests/fixtures/registry/v1/oauth_client.toml, oauth_grant.toml): dates
// taken at the time of decoding, stored lists JSON cannot give (repeated
// scopes, empty texts), the largest date-time, and the index entries.
#include <gtest/gtest.h>

#include <limits>

#include "support/hex.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/oauth_client.h"
#include "v1/registry/schema/oauth_grant.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry {
namespace {

using schema::OAuthClient;
using schema::OAuthGrant;
using support::hex;

constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();

template <class T>
std::optional<T> decode_oauth(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(ObjectType(T::kKind), bytes);
  if (!o) return std::nullopt;
  return *o->template get<T>();
}

std::vector<std::string> findings_oauth(const Object& o) {
  ValidationErrors errors;
  o.validate(errors);
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

Property prop_oauth(const char* name) { return Property::parse(name).value(); }

// Text entries borrow from the object: it must outlive the set.
IndexKeySet keys_of_oauth(const Object& object) {
  IndexKeySet keys;
  object.index_keys(keys);
  return keys;
}

TEST(OAuthClientTest, FourStoredFieldsTakeTheTimeOfDecodingAndTheDefaultGrantTypes) {
  const auto before = engine::now_seconds();
  // clientId "a", no description, no contacts, no secret.
  auto c = decode_oauth<OAuthClient>(hex("00 1A 00 09 0D 00 03 61 01"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->clientId, "a");
  EXPECT_GE(c->createdAt, before);
  EXPECT_LE(c->createdAt, engine::now_seconds());
  EXPECT_EQ(c->grantTypes, (std::vector<std::uint16_t>{schema::OAuthGrantType::authorizationCode,
                                                       schema::OAuthGrantType::refreshToken}));
}

TEST(OAuthClientTest, StoredRepetitionsAreKept) {
  // Scopes mail, mail and grant types deviceCode, deviceCode.
  auto c = decode_oauth<OAuthClient>(hex("00 5A 00 1B 0D 00 03 61 01 00 00 00 00 00 00 00 00 01 01 05 01 01 05 05 05"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->scopes, (std::vector<std::uint16_t>{0, 0}));
  EXPECT_EQ(c->grantTypes, (std::vector<std::uint16_t>{2, 2}));
  EXPECT_EQ(Object::from(*c).encode(),
            hex("00 5A 00 1B 0D 00 03 61 01 00 00 00 00 00 00 00 00 01 01 05 01 01 05 05 05"));
}

TEST(OAuthClientTest, FindingsForValuesJsonCannotGiveInFieldOrder) {
  OAuthClient c;
  c.clientId = "a";
  c.contacts = {"", "ops@example.org", ""};
  c.createdAt = kLatest;
  c.expiresAt = kLatest;
  c.memberTenantId = types::kUnsetId;
  c.redirectUris = {""};
  c.postLogoutRedirectUris = {""};
  const std::string latest = types::format_datetime(kLatest);
  EXPECT_EQ(findings_oauth(Object::from(c)), (std::vector<std::string>{
                                           "Property 'contacts' is required",
                                           "Property 'contacts' is required",
                                           "Invalid value '" + latest + "' for property 'createdAt'",
                                           "Invalid value '" + latest + "' for property 'expiresAt'",
                                           "Property 'memberTenantId' is required",
                                           "Property 'redirectUris' is required",
                                           "Property 'postLogoutRedirectUris' is required",
                                       }));
}

TEST(OAuthClientTest, IndexEntries) {
  OAuthClient c;
  c.clientId = "https://app.example/client";
  c.description = "Mail Client";
  c.contacts = {"ops@example.org"};
  c.memberTenantId = 7;
  c.redirectUris = {"https://app.example/cb"};
  const Object object = Object::from(c);
  const auto keys = keys_of_oauth(object);
  const ObjectType tenant = ObjectType::parse("Tenant").value();
  for (const IndexEntry& e : {
           IndexEntry::primary_key(prop_oauth("clientId"), IndexValue::text("https://app.example/client")),
           IndexEntry::indexed(prop_oauth("text"), IndexValue::text("mail")),
           IndexEntry::indexed(prop_oauth("text"), IndexValue::text("client")),
           IndexEntry::indexed(prop_oauth("text"), IndexValue::text("ops")),
           IndexEntry::indexed(prop_oauth("text"), IndexValue::text("example")),
           IndexEntry::indexed(prop_oauth("text"), IndexValue::text("org")),
           IndexEntry::foreign_key(tenant, 7),
           IndexEntry::indexed(prop_oauth("memberTenantId"), IndexValue::u64(7)),
       })
    EXPECT_TRUE(keys.contains(e));
  EXPECT_EQ(keys.size(), 8u);
}

TEST(OAuthGrantTest, DatesNotStoredAreTheTimeOfDecoding) {
  const auto before = engine::now_seconds();
  // accountId 1, clientId "c", no name, kind registered, no scopes.
  auto g = decode_oauth<OAuthGrant>(hex("00 22 00 0B 07 00 03 03 63 01 01"));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->accountId, 1u);
  EXPECT_GE(g->createdAt, before);
  EXPECT_GE(g->lastUsedAt, before);
  EXPECT_LE(g->lastUsedAt, engine::now_seconds());
  EXPECT_EQ(g->generation, 0u);
  EXPECT_TRUE(g->clientHash.empty());
}

TEST(OAuthGrantTest, LatestDatesAreInvalid) {
  OAuthGrant g;
  g.accountId = 1;
  g.clientId = "c";
  g.clientHash = "h";
  g.createdAt = kLatest;
  g.lastUsedAt = kLatest;
  const std::string latest = types::format_datetime(kLatest);
  EXPECT_EQ(findings_oauth(Object::from(g)), (std::vector<std::string>{
                                           "Invalid value '" + latest + "' for property 'createdAt'",
                                           "Invalid value '" + latest + "' for property 'lastUsedAt'",
                                       }));
}

TEST(OAuthGrantTest, IndexEntries) {
  OAuthGrant g;
  g.accountId = 3;
  g.clientId = "c";
  g.clientHash = "h1";
  g.clientName = "Mail App";
  const Object object = Object::from(g);
  const auto keys = keys_of_oauth(object);
  const ObjectType account = ObjectType::parse("Account").value();
  for (const IndexEntry& e : {
           IndexEntry::foreign_key(account, 3),
           IndexEntry::indexed(prop_oauth("accountId"), IndexValue::u64(3)),
           IndexEntry::indexed(prop_oauth("clientHash"), IndexValue::text("h1")),
       })
    EXPECT_TRUE(keys.contains(e));
  EXPECT_EQ(keys.size(), 3u);
}

}  // namespace
}  // namespace v1::registry
